package Veltrane.QIVO;

/** Host class of the 2D layout entry, as the Java application declares it. */
public class StructureDisplay {
    public native String JNIOrmund(String inFile, String outFile, int first, int last, int mode,
                                   int[] entryList, char[] elementMap);
}
