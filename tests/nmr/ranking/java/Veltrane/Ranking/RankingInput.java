package Veltrane.Ranking;

/** Stand-in for the host class of the spectrum analysis entry. */
public class RankingInput {
    public native String JNIPindaroske(String molFile, String spectrumFile, String tableFile, int method);
}
