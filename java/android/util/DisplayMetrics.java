package android.util;

/** Host stand-in with the fields the bridge reads. */
public class DisplayMetrics {
    public float xdpi = 160.0f;
    public float ydpi = 160.0f;
    public int densityDpi = 160;
}
