package wimbrel.test;

// A host that lacks hideMoreButton and offers the share method with the
// wrong signature: both calls must be skipped.
public class BareHostActivity {
    public static int shareCalls = 0;

    public static void OpenShareActivityWithScore(int score) {
        shareCalls++;
    }
}
