package wimbrel.test;

// Stands in for the host activity: the two methods the game calls, counters
// the test reads back, and the native callback the host would fire.
public class HostActivity {
    public static int hideCalls = 0;
    public static int shareCalls = 0;
    public static long lastScore = Long.MIN_VALUE;

    public static void hideMoreButton() {
        hideCalls++;
    }

    public static void OpenShareActivityWithScore(long score) {
        shareCalls++;
        lastScore = score;
    }

    public static native void nativeImageDownloaded(boolean success);

    // What the host does once its gallery save has finished.
    public static void reportDownload(boolean success) {
        nativeImageDownloaded(success);
    }
}
