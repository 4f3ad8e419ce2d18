package android.os;

/** Host stand-in: tests set the storage state. */
public class Environment {
    public static String state = "mounted";
    public static String getExternalStorageState() { return state; }
}
