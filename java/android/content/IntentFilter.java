package android.content;

/** Host stand-in holding the one action the bridge asks for. */
public class IntentFilter {
    public final String action;
    public IntentFilter(String action) { this.action = action; }
}
