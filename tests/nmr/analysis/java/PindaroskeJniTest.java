import static jnitest.Checks.*;

import Veltrane.Ranking.RankingInput;
import Veltrane.Ranking.RankingThread;

import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.Comparator;
import java.util.List;

/**
 * Loads libPindaroske into this JVM and calls JNIPindaroske through the host
 * class: signal tables of synthetic 1H and 13C spectra written here as
 * JCAMP-DX files, the answers of failures, and the table's three columns
 * handed on to libLothmarine loaded into the same JVM to rank the candidates
 * that quorvane4 generates. Runs in a folder that holds the engine's 1H and
 * 13C tables. Arguments: the paths of libLothmarine and of quorvane4.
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
        runInTempFolder("pindaroske_jni", work -> run(work, args[0], args[1]));
    }

    static void run(Path work, String lothmarine, String quorvane4) throws Exception {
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
        // Hectan-1-ol: 101 atoms (bond lines from " 99100" on), 101
        // environments, more than the symmetry step of a 13C analysis tells apart.
        String[] hectanol = new String[101];
        int[][] chain = new int[100][];
        for (int i = 0; i < 101; i++) hectanol[i] = i < 100 ? "C" : "O";
        for (int i = 0; i < 100; i++) chain[i] = new int[] {i + 1, i + 2, 1};
        checkEquals("Error: Not possible to determine topological symmetry!\n",
                    host.JNIPindaroske(write(work.resolve("hectanol.mol"), molfile("hectan-1-ol", hectanol, chain))
                                           .toString(), carbonFile.toString(), table.toString(), 1),
                    "a structure of more than 99 environments fails a 13C analysis");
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

        // The round trip of the two libraries: the signal table of the 13C
        // spectrum of ethyl acetate, handed to libLothmarine (loaded into this
        // JVM, binding nothing of this library) as its three arrays, ranks
        // ethyl acetate first among every C4H8O2 constitution that quorvane4
        // generates. Method 3 compares without multiplicities, method 2 by the
        // sign of the peaks (C and CH2 up, CH and CH3 down).
        System.load(lothmarine);
        String[] heavyAtoms = {"C", "C", "O", "O", "C", "C"};
        int[][] esterBonds = {{1, 2, 1}, {2, 3, 2}, {2, 4, 1}, {4, 5, 1}, {5, 6, 1}};
        Path candidates = generate(quorvane4, work, "C4H8O2", heavyAtoms);
        List<Graph> isomers = readSdFile(candidates);
        Graph ester = new Graph(List.of(heavyAtoms), List.of(esterBonds));
        List<Integer> esters = new ArrayList<>();
        for (int i = 0; i < isomers.size(); i++)
            if (isomers.get(i).sameAs(ester)) esters.add(i);
        check(isomers.size() > 100 && esters.size() == 1,
              "quorvane4 writes ethyl acetate once among " + isomers.size() + " candidates");

        List<Line> signed = List.of(new Line(171.1, 1, 2.0), new Line(60.5, 1, 2.0), new Line(21.0, -1, 2.0),
                                    new Line(14.2, -1, 2.0), new Line(77.0, 3, 2.0));
        Path signedFile = write(work.resolve("signed.jdx"), jcamp(100, 220, -10, 32768, signed, "CDCl3"));
        String signedTable = "Shift\tnNuclei\tPattern\n171.10\t1\t0\n60.50\t1\t0\n21.00\t1\t1\n14.20\t1\t1\n";
        for (int method : new int[] {3, 2}) {
            Files.deleteIfExists(table);
            checkEquals(C_DONE, host.JNIPindaroske(ethylAcetate.toString(),
                                                   (method == 2 ? signedFile : carbonFile).toString(),
                                                   table.toString(), method),
                        "method " + method + ": the spectrum is analysed");
            checkEquals(method == 2 ? signedTable : carbonTable, read(table), "method " + method + ": signal table");
            Signals measured = Signals.of(table);
            Path result = work.resolve("result" + method + ".txt");
            checkEquals("Comparison of C-NMR shifts terminated",
                        new RankingThread().JNILothmarine(candidates.toString(), result.toString(), method,
                                                          measured.shifts().length, measured.shifts(),
                                                          measured.nuclei(), measured.pattern()),
                        "method " + method + ": the signal table ranks through Lothmarine");
            List<String> lines = Files.readAllLines(result);
            checkEquals(isomers.size(), lines.size(), "method " + method + ": one result line per candidate");
            if (esters.size() == 1 && lines.size() == isomers.size()) {
                int target = esters.get(0);
                checkEquals(1, rank(lines, target), "method " + method + ": ethyl acetate ranks first ("
                                                        + lines.get(target) + ")");
            }
        }
    }

    /** The three columns of a signal table file, as JNILothmarine takes them. */
    record Signals(float[] shifts, short[] nuclei, short[] pattern) {
        static Signals of(Path table) throws IOException {
            List<String> rows = Files.readAllLines(table);
            int count = rows.size() - 1;
            Signals s = new Signals(new float[count], new short[count], new short[count]);
            for (int i = 0; i < count; i++) {
                String[] columns = rows.get(i + 1).split("\t");
                s.shifts[i] = Float.parseFloat(columns[0]);
                s.nuclei[i] = Short.parseShort(columns[1]);
                s.pattern[i] = Short.parseShort(columns[2]);
            }
            return s;
        }
    }

    /**
     * Every constitution of the formula, written by quorvane4 from a data
     * file and a fragments file of the heavy atoms without bonds.
     */
    static Path generate(String quorvane4, Path work, String formula, String[] heavyAtoms) throws Exception {
        write(work.resolve("unknown_frag.mol"), molfile(formula, heavyAtoms, new int[0][]));
        write(work.resolve("unknown.dat"), "Molecular formula: " + formula + "\nFragments: unknown_frag.mol\n");
        Process run = new ProcessBuilder(quorvane4, "unknown.dat", "candidates.sd").directory(work.toFile())
                          .redirectErrorStream(true).redirectOutput(ProcessBuilder.Redirect.DISCARD).start();
        run.getOutputStream().close();
        checkEquals(0, run.waitFor(), "quorvane4 generates the candidates of " + formula);
        return work.resolve("candidates.sd");
    }

    /** A structure of heavy atoms: element symbols and bonds {first, second, order}, 1-based. */
    record Graph(List<String> symbols, List<int[]> bonds) {
        int order(int a, int b) {
            for (int[] bond : bonds)
                if ((bond[0] == a && bond[1] == b) || (bond[0] == b && bond[1] == a)) return bond[2];
            return 0;
        }

        /** The same constitution: some mapping of the atoms keeps every symbol and bond order. */
        boolean sameAs(Graph other) {
            return symbols.size() == other.symbols.size() && bonds.size() == other.bonds.size()
                && map(other, new int[symbols.size()], new boolean[symbols.size()], 0);
        }

        private boolean map(Graph other, int[] image, boolean[] used, int atom) {
            if (atom == symbols.size()) return true;
            for (int k = 0; k < used.length; k++) {
                if (used[k] || !symbols.get(atom).equals(other.symbols.get(k))) continue;
                boolean fits = true;
                for (int earlier = 0; earlier < atom && fits; earlier++)
                    fits = order(earlier + 1, atom + 1) == other.order(image[earlier] + 1, k + 1);
                if (!fits) continue;
                image[atom] = k;
                used[k] = true;
                if (map(other, image, used, atom + 1)) return true;
                used[k] = false;
            }
            return false;
        }
    }

    /** Every entry of a V2000 SD file, its fields read by column. */
    static List<Graph> readSdFile(Path path) throws IOException {
        List<Graph> graphs = new ArrayList<>();
        List<String> lines = Files.readAllLines(path);
        int i = 0;
        while (i + 3 < lines.size()) {
            String counts = lines.get(i + 3);
            int atoms = Integer.parseInt(counts.substring(0, 3).trim());
            int bonds = Integer.parseInt(counts.substring(3, 6).trim());
            List<String> symbols = new ArrayList<>();
            for (int a = 0; a < atoms; a++) symbols.add(lines.get(i + 4 + a).substring(31, 34).trim());
            List<int[]> pairs = new ArrayList<>();
            for (int b = 0; b < bonds; b++) {
                String line = lines.get(i + 4 + atoms + b);
                pairs.add(new int[] {Integer.parseInt(line.substring(0, 3).trim()),
                                     Integer.parseInt(line.substring(3, 6).trim()),
                                     Integer.parseInt(line.substring(6, 9).trim())});
            }
            graphs.add(new Graph(symbols, pairs));
            i += 4 + atoms + bonds;
            while (i < lines.size() && !lines.get(i++).equals("$$$$")) {
            }
        }
        return graphs;
    }

    /**
     * The place of a candidate when the result lines are sorted as a chemist
     * ranks them: by category (the tens of the first number), then by mean
     * deviation (lines without one last), then by their order in the file.
     */
    static int rank(List<String> lines, int candidate) {
        Comparator<Integer> order = Comparator.<Integer>comparingInt(i -> code(lines.get(i)) / 10)
                                        .thenComparingDouble(i -> meanDeviation(lines.get(i)))
                                        .thenComparingInt(i -> i);
        int place = 1;
        for (int i = 0; i < lines.size(); i++)
            if (order.compare(i, candidate) < 0) place++;
        return place;
    }

    static int code(String line) {
        return Integer.parseInt(line.substring(0, line.indexOf('\t')));
    }

    static double meanDeviation(String line) {
        String[] fields = line.substring(line.indexOf('\t') + 1).trim().split("\\s+");
        return fields.length > 1 && fields[1].equals("ppm") ? Math.abs(Double.parseDouble(fields[0]))
                                                          : Double.MAX_VALUE;
    }
}
