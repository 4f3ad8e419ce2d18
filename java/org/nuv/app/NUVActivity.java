package org.nuv.app;

import android.content.Context;
import android.util.DisplayMetrics;
import android.view.Surface;

/**
 * Stand-in for the application's activity glue: every native the library
 * registers and every static method it calls back, with the exact
 * signatures. Callbacks record themselves in {@link Calls} and return the
 * values a test scripts in the public static fields.
 */
public class NUVActivity extends Context {
    public static NUVActivity singleton = new NUVActivity();

    // Scripted answers.
    public static String clipboardText = null;
    public static boolean tablet = false;
    public static boolean androidTV = false;
    public static boolean chromebook = false;
    public static boolean deXMode = false;
    public static boolean screenKeyboardShown = false;
    public static boolean manifestEnvironmentReady = true;
    public static boolean sendMessageResult = true;
    public static int openURLResult = 0;
    public static int toastResult = 0;
    public static Surface nativeSurface = null;
    public static DisplayMetrics displayMetrics = new DisplayMetrics();
    /** When set, requestPermission answers through nativePermissionResult. */
    public static boolean answerPermissions = true;
    public static boolean permissionGranted = true;

    // Natives (registered by the library when it is loaded).
    public static native String nativeGetVersion();
    public static native int nativeSetupJNI();
    public static native int nativeRunMain(String library, String function, Object arguments);
    public static native void nativeLowMemory();
    public static native void nativeSendQuit();
    public static native void nativeQuit();
    public static native void nativePause();
    public static native void nativeResume();
    public static native void nativeFocusChanged(boolean hasFocus);
    public static native void onNativeDropFile(String filename);
    public static native void nativeSetScreenResolution(int surfaceWidth, int surfaceHeight,
            int deviceWidth, int deviceHeight, float rate);
    public static native void onNativeResize();
    public static native void onNativeKeyDown(int keycode);
    public static native void onNativeKeyUp(int keycode);
    public static native boolean onNativeSoftReturnKey();
    public static native void onNativeKeyboardFocusLost();
    public static native void onNativeMouse(int button, int action, float x, float y, boolean relative);
    public static native void onNativeTouch(int touchDevId, int pointerFingerId, int action,
            float x, float y, float p);
    public static native void onNativeAccel(float x, float y, float z);
    public static native void onNativeClipboardChanged();
    public static native void onNativeSurfaceCreated();
    public static native void onNativeSurfaceChanged();
    public static native void onNativeSurfaceDestroyed();
    public static native String nativeGetHint(String name);
    public static native boolean nativeGetHintBoolean(String name, boolean defaultValue);
    public static native void nativeSetenv(String name, String value);
    public static native void onNativeOrientationChanged(int orientation);
    public static native void nativeAddTouch(int touchId, String name);
    public static native void nativePermissionResult(int requestCode, boolean result);
    public static native void onNativeLocaleChanged();

    // Callbacks the library makes.
    public static String clipboardGetText() { Calls.record("clipboardGetText"); return clipboardText; }
    public static boolean clipboardHasText() { Calls.record("clipboardHasText"); return clipboardText != null; }
    public static void clipboardSetText(String text) { Calls.record("clipboardSetText(" + text + ")"); clipboardText = text; }
    public static int createCustomCursor(int[] colors, int width, int height, int hotX, int hotY) {
        Calls.record("createCustomCursor(" + width + "," + height + "," + hotX + "," + hotY + ")");
        return 1;
    }
    public static void destroyCustomCursor(int cursorID) { Calls.record("destroyCustomCursor(" + cursorID + ")"); }
    public static Context getContext() { Calls.record("getContext"); return singleton; }
    public static DisplayMetrics getDisplayDPI() { Calls.record("getDisplayDPI"); return displayMetrics; }
    public static boolean getManifestEnvironmentVariables() {
        Calls.record("getManifestEnvironmentVariables");
        return manifestEnvironmentReady;
    }
    public static Surface getNativeSurface() { Calls.record("getNativeSurface"); return nativeSurface; }
    public static void initTouch() { Calls.record("initTouch"); }
    public static boolean isAndroidTV() { Calls.record("isAndroidTV"); return androidTV; }
    public static boolean isChromebook() { Calls.record("isChromebook"); return chromebook; }
    public static boolean isDeXMode() { Calls.record("isDeXMode"); return deXMode; }
    public static boolean isScreenKeyboardShown() { Calls.record("isScreenKeyboardShown"); return screenKeyboardShown; }
    public static boolean isTablet() { Calls.record("isTablet"); return tablet; }
    public static void manualBackButton() { Calls.record("manualBackButton"); }
    public static void minimizeWindow() { Calls.record("minimizeWindow"); }
    public static int openURL(String url) { Calls.record("openURL(" + url + ")"); return openURLResult; }
    public static void requestPermission(String permission, int requestCode) {
        Calls.record("requestPermission(" + permission + "," + requestCode + ")");
        if (answerPermissions) {
            final boolean granted = permissionGranted;
            // The answer arrives on another thread, as the UI thread gives it on a phone.
            new Thread(() -> nativePermissionResult(requestCode, granted)).start();
        }
    }
    public static int showToast(String message, int duration, int gravity, int xOffset, int yOffset) {
        Calls.record("showToast(" + message + "," + duration + "," + gravity + "," + xOffset + "," + yOffset + ")");
        return toastResult;
    }
    public static boolean sendMessage(int command, int param) {
        Calls.record("sendMessage(" + command + "," + param + ")");
        return sendMessageResult;
    }
    public static boolean setActivityTitle(String title) { Calls.record("setActivityTitle(" + title + ")"); return true; }
    public static boolean setCustomCursor(int cursorID) { Calls.record("setCustomCursor(" + cursorID + ")"); return true; }
    public static void setOrientation(int w, int h, boolean resizable, String hint) {
        Calls.record("setOrientation(" + w + "," + h + "," + resizable + "," + hint + ")");
    }
    public static boolean setRelativeMouseEnabled(boolean enabled) {
        Calls.record("setRelativeMouseEnabled(" + enabled + ")");
        return true;
    }
    public static boolean setSystemCursor(int cursorID) { Calls.record("setSystemCursor(" + cursorID + ")"); return true; }
    public static void setWindowStyle(boolean fullscreen) { Calls.record("setWindowStyle(" + fullscreen + ")"); }
    public static boolean shouldMinimizeOnFocusLoss() { Calls.record("shouldMinimizeOnFocusLoss"); return false; }
    public static boolean showTextInput(int x, int y, int w, int h) {
        Calls.record("showTextInput(" + x + "," + y + "," + w + "," + h + ")");
        return true;
    }
    public static boolean supportsRelativeMouse() { Calls.record("supportsRelativeMouse"); return true; }

    /** Instance method: the library calls it on the activity object. */
    public int messageboxShowMessageBox(int flags, String title, String message, int[] buttonFlags,
            int[] buttonIds, String[] buttonTexts, int[] colors) {
        Calls.record("messageboxShowMessageBox(" + title + "," + message + ")");
        return buttonIds != null && buttonIds.length > 0 ? buttonIds[0] : -1;
    }
}
