package android.content;

/** Host stand-in; the bridge only passes null receivers. */
public abstract class BroadcastReceiver {}
