package Veltrane.Ranking;

/**
 * The host class whose native methods libLothmarine implements. The library
 * calls back CallbackShow with a progress text every 200 candidates and
 * CallbackSpin every 100; JNIAbortKernel, called from another thread, asks
 * the running ranking to stop.
 */
public class RankingThread {
    public native String JNILothmarine(String sdFile, String resultFile, int method, int count,
                                       float[] shifts, short[] nNuclei, short[] pattern);

    public native void JNIAbortKernel();

    public void CallbackShow(String text) {
        System.err.println(text);
    }

    public void CallbackSpin(String text) {
    }
}
