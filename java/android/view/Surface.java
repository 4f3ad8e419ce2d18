package android.view;

/** Host stand-in: names the native window a test created. */
public class Surface {
    public long hostWindow;
    public Surface(long hostWindow) { this.hostWindow = hostWindow; }
}
