package android.content.res;

/** Host stand-in: the native asset manager serves files from hostRoot. */
public class AssetManager {
    public String hostRoot;
    public AssetManager(String hostRoot) { this.hostRoot = hostRoot; }
}
