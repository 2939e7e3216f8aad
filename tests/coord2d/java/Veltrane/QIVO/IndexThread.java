package Veltrane.QIVO;

/** Host class of the SD index entry, as the Java application declares it. */
public class IndexThread {
    public native long JNICreateIndex(String sdFile);
}
