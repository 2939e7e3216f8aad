package Veltrane.Ranking;

/** The host class of the spectrum analysis entry, as the Java application declares it. */
public class RankingInput {
    public native String JNIPindaroske(String molFile, String spectrumFile, String tableFile, int method);
}
