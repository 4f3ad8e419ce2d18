package org.nuv.app;

/** Stand-in for the game-pad and haptics glue. */
public class NUVControllerManager {
    public static native int nativeSetupJNI();
    public static native int onNativePadDown(int deviceId, int keycode);
    public static native int onNativePadUp(int deviceId, int keycode);
    public static native void onNativeJoy(int deviceId, int axis, float value);
    public static native void onNativeHat(int deviceId, int hatId, int x, int y);
    public static native int nativeAddJoystick(int deviceId, String name, String desc, int vendorId,
            int productId, boolean isAccelerometer, int buttonMask, int nAxes, int axisMask,
            int nHats, int nBalls);
    public static native int nativeRemoveJoystick(int deviceId);
    public static native int nativeAddHaptic(int deviceId, String name);
    public static native int nativeRemoveHaptic(int deviceId);

    public static void pollInputDevices() { Calls.record("pollInputDevices"); }
    public static void pollHapticDevices() { Calls.record("pollHapticDevices"); }
    public static void hapticRun(int deviceId, float intensity, int length) {
        Calls.record("hapticRun(" + deviceId + "," + intensity + "," + length + ")");
    }
    public static void hapticStop(int deviceId) { Calls.record("hapticStop(" + deviceId + ")"); }
}
