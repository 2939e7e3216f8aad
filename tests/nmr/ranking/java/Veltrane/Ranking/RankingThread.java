package Veltrane.Ranking;

import java.util.ArrayList;
import java.util.List;

/**
 * Stand-in for the host class of the ranking entries: the native methods as
 * the Java application declares them, and call-backs that record their calls.
 */
public class RankingThread {
    public final List<String> shown = new ArrayList<>();
    public int spins = 0;
    /** Run at every CallbackSpin, when set. */
    public Runnable onSpin = null;

    public native String JNILothmarine(String sdFile, String resultFile, int method, int count,
                                       float[] shifts, short[] nNuclei, short[] pattern);

    public native void JNIAbortKernel();

    public void CallbackShow(String text) {
        shown.add(text);
    }

    public void CallbackSpin(String text) {
        spins++;
        if (onSpin != null) onSpin.run();
    }
}
