package android.content;

import android.content.res.AssetManager;
import java.io.File;

/** Host stand-in: the few calls the native bridge makes on a context. */
public class Context {
    public static AssetManager assets = new AssetManager(null);
    public static File filesDir = new File(System.getProperty("java.io.tmpdir"), "nuv-files");
    public static File externalFilesDir = new File(System.getProperty("java.io.tmpdir"), "nuv-external");
    public static Intent batteryIntent = null;

    public AssetManager getAssets() { return assets; }
    public File getFilesDir() { return filesDir; }
    public File getExternalFilesDir(String type) { return externalFilesDir; }
    public Intent registerReceiver(BroadcastReceiver receiver, IntentFilter filter) {
        return "android.intent.action.BATTERY_CHANGED".equals(filter.action) ? batteryIntent : null;
    }
}
