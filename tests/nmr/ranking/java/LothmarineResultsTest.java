import static jnitest.Checks.*;

import Veltrane.Ranking.RankingThread;

import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.List;

/**
 * Ranks small candidates through libLothmarine in this JVM and checks the
 * result lines of every category. Writes small invented 1H and 13C tables
 * into its working folder first (the library reads its tables there).
 */
public class LothmarineResultsTest {
    // 13C: a CH3 carbon has 10.0 ppm, a CH2 carbon 20.0 ppm, each with
    // increments of its neighbours; a chlorine next to a CH2 is unknown.
    static final String SUBSTR_C13 = "methyl\n1 1 0\nC a100\n1 0 1\n*\n"
        + "methylene\n1 2 0\nC a200\n1 0 1\n1 0 1\n*\n";
    static final String INCREM_C13 = "methyl\n1\nCO 5\nCC 3\nC 1\nCl _\n*\n"
        + "methylene\n1\nO 400\nC 50\n*\n";
    // 1H: methyl 0.90 ppm (+0.30 next to C-O), methylene 1.30 ppm (+2.40
    // next to O), hydroxyl 2.00 ppm.
    static final String SUBSTR_H1 = "methyl\n1 1 0\nC a90\n1 0 1\n*\n"
        + "methylene\n1 2 0\nC a130\n1 0 1\n1 0 1\n*\n"
        + "hydroxyl\n1 1 0\nO a200\n1 0 1\n*\n";
    static final String INCREM_H1 = "methyl\n1\nCO 30\nC 0\n*\nmethylene\n1\nO 240\nC 0\n*\n";

    /** A molfile entry of the given atom labels and bonds "a-b" or "a=b". */
    static String entry(String name, String[] labels, String... bonds) {
        StringBuilder text = new StringBuilder(name + "\n  QzTest\n\n");
        text.append(String.format("%3d%3d  0  0  0  0  0  0  0  0999 V2000%n", labels.length, bonds.length));
        for (String label : labels)
            text.append(String.format("    0.0000    0.0000    0.0000 %-3s 0  0  0  0  0  0  0  0  0  0  0  0%n", label));
        for (String bond : bonds) {
            String[] ends = bond.split("[-=]");
            text.append(String.format("%3d%3d%3d  0%n", Integer.parseInt(ends[0]), Integer.parseInt(ends[1]),
                                      bond.contains("=") ? 2 : 1));
        }
        return text.append("M  END\n$$$$\n").toString();
    }

    static final String PROPAN_1_OL = entry("propan-1-ol", new String[] {"C", "C", "C", "O"}, "1-2", "2-3", "3-4");
    static final String PROPAN_2_OL = entry("propan-2-ol", new String[] {"C", "C", "C", "O"}, "1-2", "2-3", "2-4");
    static final String CHLOROETHANE = entry("chloroethane", new String[] {"C", "C", "Cl"}, "1-2", "2-3");
    static final String ACETONE = entry("acetone", new String[] {"C", "C", "C", "O"}, "1-2", "2-3", "2=4");
    static final String BUTAN_1_OL = entry("butan-1-ol", new String[] {"C", "C", "C", "C", "O"}, "1-2", "2-3", "3-4", "4-5");
    static final String ETHENE = entry("ethene", new String[] {"C", "C"}, "1=2");
    static final String UNKNOWN = entry("unknown", new String[] {"C", "Qq"}, "1-2");
    static final String ETHANOL = entry("ethanol", new String[] {"C", "C", "O"}, "1-2", "2-3");

    static List<String> rank(Path work, String candidates, int method, float[] shifts, short[] nuclei, short[] pattern)
        throws IOException {
        Path sd = work.resolve("candidates.sdf");
        Files.write(sd, candidates.getBytes(StandardCharsets.US_ASCII));
        String result = work.resolve("result.txt").toString();
        String answer = new RankingThread().JNILothmarine(sd.toString(), result, method, shifts.length, shifts, nuclei,
                                                          pattern);
        checkEquals(method == 0 ? "Comparison of H-NMR shifts terminated" : "Comparison of C-NMR shifts terminated",
                    answer, "method " + method + " answers success");
        return Files.readAllLines(Paths.get(result), StandardCharsets.US_ASCII);
    }

    public static void main(String[] args) throws Exception {
        System.loadLibrary("Lothmarine");
        write(Paths.get("substr.c13"), SUBSTR_C13);
        write(Paths.get("increm.c13"), INCREM_C13);
        write(Paths.get("substr.h1"), SUBSTR_H1);
        write(Paths.get("increm.h1"), INCREM_H1);
        runInTempFolder("lothmarine_results", LothmarineResultsTest::run);
    }

    static void run(Path work) throws Exception {
        // Propan-1-ol's literature 13C shifts: C1 64.2, C2 25.9, C3 10.1 ppm.
        float[] propanol = {64.2f, 25.9f, 10.1f};
        short[] one = {1, 1, 1};
        short[] undetermined = {100, 100, 100};

        // Propan-1-ol fits; chloroethane has a doubtful CH2 (unknown Cl) that
        // is moved aside; propan-2-ol's CH has no base; butan-1-ol has a
        // carbon too many; acetone's carbons are all doubtful or unknown.
        List<String> lines = rank(work, PROPAN_1_OL + CHLOROETHANE + PROPAN_2_OL + BUTAN_1_OL + ACETONE + ETHENE + UNKNOWN,
                                  3, propanol, one, undetermined);
        checkEquals(List.of(
                        "0\t1.70 ppm  3/3/3  max dev 4.10 ppm  ",
                        "2\t0.00 ppm  1/2/3  max dev 0.00 ppm  ",
                        "4\t7.90 ppm  2/3/3  max dev 15.40 ppm  ",
                        "20\t8.20 ppm  3/4/3  max dev 19.90 ppm  Inconsistent number of atoms",
                        "34\t0/3/3  Error: Shift prediction not possible",
                        "34\t0/2/3  Error: Shift prediction not possible",
                        "30\tError: Unknown atom label 'Qq' encountered in molecule!"),
                    lines, "13C without multiplicities: categories 0, 20 and 30");

        // By attached hydrogens: propan-1-ol's CH2, CH2, CH3; propan-2-ol has a
        // CH the spectrum lacks.
        lines = rank(work, PROPAN_1_OL + PROPAN_2_OL, 1, propanol, one, new short[] {2, 2, 3});
        checkEquals(List.of(
                        "0\t1.70 ppm  3/3/3  max dev 4.10 ppm  ",
                        "14\t7.90 ppm  2/3/3  max dev 15.40 ppm  Inconsistent multiplicities"),
                    lines, "13C by attached hydrogens: categories 0 and 10");

        // By parity: CH2 signals positive (0), CH3 negative (1).
        lines = rank(work, PROPAN_1_OL, 2, propanol, one, new short[] {0, 0, 1});
        checkEquals(List.of("0\t1.70 ppm  3/3/3  max dev 4.10 ppm  "), lines, "13C by parity");

        // A spectrum whose signals hold no nuclei.
        lines = rank(work, PROPAN_1_OL, 3, propanol, new short[] {0, 0, 0}, undetermined);
        checkEquals(List.of("40\t0/3/0  Error: Not possible to analyze spectrum"), lines, "category 40");

        // 1H of ethanol as the analysis library writes it: the CH2 quartet as
        // "not determined" (100), the CH3 triplet, the OH singlet. The
        // predicted quartet moves on to the undetermined class; the OH proton
        // is doubtful and does not enter the deviations.
        lines = rank(work, ETHANOL, 0, new float[] {3.69f, 2.61f, 1.22f}, new short[] {2, 1, 3},
                     new short[] {100, 1, 3});
        checkEquals(List.of("1\t0.01 ppm  5/6/6  max dev 0.02 ppm  "), lines, "1H by multiplicity classes");
    }
}
