package Veltrane.QIVO;

/** Host class of the 2D layout entry, as the Java application declares it. */
public class StructureDisplay {
    public native String JNIOrmund(String inFile, String outFile, int first, int last, int mode,
                                   int[] entryList, char[] elementMap);

    /** 3D coordinates (libTavrel). */
    public native String JNITavrel(String inFile, String outFile, int inType, int outType, int fillH,
                                   int bridgeH, int numConf);
}
