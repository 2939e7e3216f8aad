import static jnitest.Checks.*;

import Veltrane.Ranking.RankingInput;
import Veltrane.Ranking.RankingThread;

import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.ArrayList;
import java.util.List;

/**
 * Loads libPindaroske into this JVM and calls JNIPindaroske through the host
 * class: signal tables of synthetic 1H and 13C spectra written here as
 * JCAMP-DX files, the answers of failures, and the table's three columns
 * handed on to libLothmarine loaded into the same JVM. Runs in a folder that
 * holds the engine's 1H and 13C tables. Argument: the path of libLothmarine.
 */
public class PindaroskeJniTest {
    static final String H_DONE = "Analysis of H-NMR spectrum terminated";
    static final String C_DONE = "Analysis of C-NMR spectrum terminated";
    /** A Lorentzian line: shift in ppm, area in nuclei, width at half height in Hz. */
    record Line(double ppm, double area, double widthHz) {}

    /** A first-order triplet of the nuclei, J Hz apart. */
    static List<Line> triplet(double ppm, double nuclei, double jHz, double freq) {
        return List.of(new Line(ppm + jHz / freq, nuclei / 4, 1.0), new Line(ppm, nuclei / 2, 1.0),
                       new Line(ppm - jHz / freq, nuclei / 4, 1.0));
    }

    /**
     * A JCAMP-DX file of the lines with its ordinates in AFFN, the axis in Hz
     * from firstPpm to lastPpm, the largest peak scaled to 500000.
     */
    static String jcamp(double freq, double firstPpm, double lastPpm, int points, List<Line> lines, String solvent) {
        double step = (lastPpm - firstPpm) / (points - 1);
        double[] y = new double[points];
        double largest = 0;
        for (int i = 0; i < points; i++) {
            for (Line l : lines) {
                double gamma = l.widthHz() / 2;
                double d = (firstPpm + i * step - l.ppm()) * freq / gamma;
                y[i] += l.area() / (Math.PI * gamma) / (1 + d * d);
            }
            largest = Math.max(largest, Math.abs(y[i]));
        }
        long[] raw = new long[points];
        long maxY = 1;
        for (int i = 0; i < points; i++) {
            raw[i] = Math.round(y[i] / largest * 500000);
            maxY = Math.max(maxY, Math.abs(raw[i]));
        }
        StringBuilder t = new StringBuilder();
        t.append("##TITLE= synthetic\n##JCAMP-DX= 4.24\n##DATA TYPE= NMR SPECTRUM\n");
        t.append("##.OBSERVE FREQUENCY= ").append(freq).append("\n");
        if (!solvent.isEmpty()) t.append("##$SOLVENT= <").append(solvent).append(">\n");
        t.append("##$OFFSET= ").append(firstPpm).append("\n");
        t.append("##XUNITS= HZ\n##YUNITS= ARBITRARY UNITS\n##XFACTOR= 1\n##YFACTOR= 1\n");
        t.append("##FIRSTX= ").append(firstPpm * freq).append("\n");
        t.append("##LASTX= ").append(lastPpm * freq).append("\n");
        t.append("##FIRSTY= ").append(raw[0]).append("\n");
        t.append("##MAXY= ").append(maxY).append("\n");
        t.append("##NPOINTS= ").append(points).append("\n");
        t.append("##XYDATA= (X++(Y..Y))\n");
        int i = 0;
        while (i < points) {
            StringBuilder line = new StringBuilder(Long.toString(Math.round((firstPpm + i * step) * freq)));
            do {
                line.append(' ').append(raw[i++]);
            } while (i < points && line.length() < 70);
            t.append(line).append('\n');
        }
        t.append("##END=\n");
        return t.toString();
    }

    static String molfile(String name, String[] atoms, int[][] bonds) {
        StringBuilder t = new StringBuilder(name + "\n  test\n\n");
        t.append(String.format("%3d%3d  0  0  0  0  0  0  0  0999 V2000\n", atoms.length, bonds.length));
        for (String a : atoms)
            t.append(String.format("    0.0000    0.0000    0.0000 %-3s 0  0  0  0  0  0  0  0  0  0  0  0\n", a));
        for (int[] b : bonds) t.append(String.format("%3d%3d%3d  0  0  0  0\n", b[0], b[1], b[2]));
        return t.append("M  END\n").toString();
    }

    public static void main(String[] args) throws Exception {
        System.loadLibrary("Pindaroske");
        runInTempFolder("pindaroske_jni", work -> run(work, args[0]));
    }

    static void run(Path work, String lothmarine) throws Exception {
        RankingInput host = new RankingInput();
        // CH3-C(=O)-CH2Cl (5 H, 3 C) and ethyl acetate (8 H, 4 C).
        Path chloroacetone = write(work.resolve("chloroacetone.mol"), molfile("chloroacetone",
            new String[] {"C", "C", "O", "C", "Cl"}, new int[][] {{1, 2, 1}, {2, 3, 2}, {2, 4, 1}, {4, 5, 1}}));
        Path ethylAcetate = write(work.resolve("ethyl_acetate.mol"), molfile("ethyl acetate",
            new String[] {"C", "C", "O", "O", "C", "C"},
            new int[][] {{1, 2, 1}, {2, 3, 2}, {2, 4, 1}, {4, 5, 1}, {5, 6, 1}}));

        // 1H: a 3H singlet at 2.10 ppm and a 2H triplet at 1.25 ppm.
        List<Line> proton = new ArrayList<>(List.of(new Line(2.10, 3, 1.0), new Line(7.26, 0.2, 1.0)));
        proton.addAll(triplet(1.25, 2, 7.0, 400));
        Path protonFile = write(work.resolve("proton.jdx"), jcamp(400, 12, -1, 32768, proton, "CDCl3"));
        Path table = work.resolve("table.txt");
        checkEquals(H_DONE, host.JNIPindaroske(chloroacetone.toString(), protonFile.toString(), table.toString(), 0),
                    "1H analysis answers the success text");
        checkEquals("Shift\tnNuclei\tPattern\n2.10\t3\t1\n1.25\t2\t3\n", read(table), "1H signal table");

        // 13C: ethyl acetate, undetermined classes for methods 1 and 3.
        List<Line> carbon = List.of(new Line(171.1, 1, 2.0), new Line(60.5, 1, 2.0), new Line(21.0, 1, 2.0),
                                    new Line(14.2, 1, 2.0), new Line(77.0, 3, 2.0));
        Path carbonFile = write(work.resolve("carbon.jdx"), jcamp(100, 220, -10, 32768, carbon, "CDCl3"));
        String carbonTable = "Shift\tnNuclei\tPattern\n171.10\t1\t100\n60.50\t1\t100\n21.00\t1\t100\n14.20\t1\t100\n";
        for (int method : new int[] {1, 3}) {
            Files.deleteIfExists(table);
            checkEquals(C_DONE, host.JNIPindaroske(ethylAcetate.toString(), carbonFile.toString(), table.toString(),
                                                   method), "method " + method + " answers the 13C text");
            checkEquals(carbonTable, read(table), "13C signal table of method " + method);
        }

        // Host paths with Windows separators.
        Files.deleteIfExists(table);
        checkEquals(H_DONE, host.JNIPindaroske(chloroacetone.toString().replace('/', '\\'),
                                               protonFile.toString().replace('/', '\\'),
                                               table.toString().replace('/', '\\'), 0),
                    "backslash paths are converted");
        check(Files.exists(table), "the table is written at the converted path");

        // Failures: the message, and no table.
        Path missing = work.resolve("missing.jdx");
        Files.deleteIfExists(table);
        checkEquals("Error: Not possible to open " + missing + "!\n",
                    host.JNIPindaroske(chloroacetone.toString(), missing.toString(), table.toString(), 0),
                    "a missing spectrum");
        Path broken = write(work.resolve("broken.jdx"),
                            jcamp(400, 12, -1, 64, proton, "").replace("##XUNITS= HZ", "##FOO= 1\n##XUNITS= HZ"));
        checkEquals("Error: Not possible to read " + broken
                        + ": Reading jcamp -> problem in line: ##FOO= 1 (unknown label, line 6)!\n",
                    host.JNIPindaroske(chloroacetone.toString(), broken.toString(), table.toString(), 0),
                    "a spectrum not read names the reason and the line");
        checkEquals("Error: Spectrum interpretation not possible: only 1 non-solvent signal in spectrum!\n",
                    host.JNIPindaroske(chloroacetone.toString(),
                                       write(work.resolve("one.jdx"),
                                             jcamp(400, 12, -1, 32768, List.of(new Line(2.1, 3, 1.0)), "")).toString(),
                                       table.toString(), 0),
                    "only one signal");
        check(!Files.exists(table), "no table after a failure");
        for (int method : new int[] {7, -1, 65536}) {
            checkEquals("Error: Unhandled NMR method!\n",
                        host.JNIPindaroske(chloroacetone.toString(), protonFile.toString(), table.toString(), method),
                        "method " + method + " is refused");
        }
        String longPath = work.resolve("x".repeat(300) + ".mol").toString();
        checkEquals("Error: File name is longer than 255 characters!",
                    host.JNIPindaroske(longPath, protonFile.toString(), table.toString(), 0), "a path too long");
        check(!Files.exists(table), "no table for a path too long");

        // The table's columns are the measured signals of a ranking call;
        // both libraries live in one JVM without binding each other.
        System.load(lothmarine);
        host.JNIPindaroske(ethylAcetate.toString(), carbonFile.toString(), table.toString(), 3);
        List<String> rows = Files.readAllLines(table);
        int count = rows.size() - 1;
        float[] shifts = new float[count];
        short[] nuclei = new short[count];
        short[] pattern = new short[count];
        for (int i = 0; i < count; i++) {
            String[] columns = rows.get(i + 1).split("\t");
            shifts[i] = Float.parseFloat(columns[0]);
            nuclei[i] = Short.parseShort(columns[1]);
            pattern[i] = Short.parseShort(columns[2]);
        }
        String isomers = ethylAcetate.toString().replace(".mol", ".sdf");
        write(Paths.get(isomers), read(ethylAcetate) + "$$$$\n" + molfile("butanoic acid",
            new String[] {"C", "C", "C", "C", "O", "O"},
            new int[][] {{1, 2, 1}, {2, 3, 1}, {3, 4, 1}, {4, 5, 2}, {4, 6, 1}}) + "$$$$\n");
        Path result = work.resolve("result.txt");
        checkEquals("Comparison of C-NMR shifts terminated",
                    new RankingThread().JNILothmarine(isomers, result.toString(), 3, count, shifts, nuclei, pattern),
                    "the signal table ranks through Lothmarine");
        check(Files.exists(result), "the ranking writes its result file");
    }
}
