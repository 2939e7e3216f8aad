import static jnitest.Checks.*;

import Veltrane.Ranking.RankingThread;

import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.List;

/**
 * Loads libLothmarine into this JVM and calls its JNI entries through the
 * host class: answers, result codes, progress and abort call-backs. Runs in a
 * folder that holds small 1H tables and no 13C tables. Argument: the folder
 * of the NMR fixtures.
 */
public class LothmarineJniTest {
    static final String H_DONE = "Comparison of H-NMR shifts terminated";
    static final String C_DONE = "Comparison of C-NMR shifts terminated";
    // The tables are read from the current folder, which the message names.
    static final String NO_CARBON_TABLES = "Error: The file 'substr.c13' (or its binary form 'sub.c13') must be in "
        + "the folder '" + Paths.get("").toAbsolutePath() + "'!\n";

    static String candidates(int count) {
        String entry = "methanol\n  QzTest\n\n"
            + "  2  1  0  0  0  0  0  0  0  0999 V2000\n"
            + "    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
            + "    1.0000    0.0000    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0\n"
            + "  1  2  1  0  0  0  0\nM  END\n$$$$\n";
        StringBuilder text = new StringBuilder();
        for (int i = 0; i < count; i++) text.append(entry);
        return text.toString();
    }

    static String entry(String atoms, String bonds, int nAtoms, int nBonds) {
        return "cand\n  QzTest\n\n" + String.format("%3d%3d  0  0  0  0  0  0  0  0999 V2000%n", nAtoms, nBonds)
            + atoms + bonds + "M  END\n$$$$\n";
    }

    static String atom(String label) {
        return String.format("    0.0000    0.0000    0.0000 %-3s 0  0  0  0  0  0  0  0  0  0  0  0%n", label);
    }

    static List<String> lines(String path) throws IOException {
        return Files.readAllLines(Paths.get(path), StandardCharsets.US_ASCII);
    }

    public static void main(String[] args) throws Exception {
        System.loadLibrary("Lothmarine");
        Path data = Paths.get(args[0]);
        runInTempFolder("lothmarine_jni", work -> run(data, work));
    }

    static void run(Path data, Path work) throws Exception {
        float[] shifts = {3.4f, 1.2f};
        short[] nuclei = {3, 1};
        short[] pattern = {1, 1};
        String result = work.resolve("result.txt").toString();

        // Preset answers: an empty SD file is a finished run.
        Path empty = write(work.resolve("empty.sdf"), "");
        RankingThread host = new RankingThread();
        checkEquals(H_DONE, host.JNILothmarine(empty.toString(), result, 0, 2, shifts, nuclei, pattern),
                    "method 0 answers the 1H text");
        for (int method = 1; method <= 3; method++)
            checkEquals(C_DONE, host.JNILothmarine(empty.toString(), result, method, 2, shifts, nuclei, pattern),
                        "method " + method + " answers the 13C text");
        check(Files.exists(Paths.get(result)), "the result file is created");

        // 250 candidates: one progress text, two spins.
        Path many = write(work.resolve("many.sdf"), candidates(250));
        host = new RankingThread();
        checkEquals(H_DONE, host.JNILothmarine(many.toString(), result, 0, 2, shifts, nuclei, pattern),
                    "250 candidates run to the end");
        checkEquals(List.of("200 structures processed"), host.shown, "CallbackShow after the 200th candidate");
        checkEquals(2, host.spins, "CallbackSpin after the 100th and the 200th candidate");

        // An abort from another thread stops the run after the next hundred, as a success.
        RankingThread stopping = new RankingThread();
        stopping.onSpin = () -> {
            Thread other = new Thread(stopping::JNIAbortKernel);
            other.start();
            try {
                other.join();
            } catch (InterruptedException e) {
                throw new RuntimeException(e);
            }
        };
        checkEquals(H_DONE, stopping.JNILothmarine(many.toString(), result, 0, 2, shifts, nuclei, pattern),
                    "an aborted run answers the success text");
        checkEquals(1, stopping.spins, "the run stopped at the first spin");
        check(stopping.shown.isEmpty(), "no progress text after the abort");

        // 250 candidates with a label the engine does not know: a failure
        // line each, and the call-backs as for any other run.
        String unknown = entry(atom("Qq"), "", 1, 0);
        Path unknowns = write(work.resolve("unknown.sdf"), unknown.repeat(250));
        host = new RankingThread();
        checkEquals(H_DONE, host.JNILothmarine(unknowns.toString(), result, 0, 2, shifts, nuclei, pattern),
                    "candidates the engine refuses do not end the run");
        List<String> written = lines(result);
        checkEquals(250, written.size(), "one line per refused candidate");
        checkEquals("30\tError: Unknown atom label 'Qq' encountered in molecule!", written.get(249),
                    "the failure line names the engine's message");
        checkEquals(List.of("200 structures processed"), host.shown, "progress during a run of failures");
        checkEquals(2, host.spins, "spins during a run of failures");

        // An abort from inside the spin call: exactly the first hundred lines.
        RankingThread inside = new RankingThread();
        inside.onSpin = inside::JNIAbortKernel;
        checkEquals(H_DONE, inside.JNILothmarine(many.toString(), result, 0, 2, shifts, nuclei, pattern),
                    "an abort from the spin call answers the success text");
        checkEquals(100, lines(result).size(), "the file ends after the hundredth candidate");

        // A valence error costs its line; a failure of the run (no 13C tables
        // here) then ends it with its own text.
        String pentavalent = entry(atom("C") + atom("C") + atom("C") + atom("C") + atom("C") + atom("C"),
                                   "  1  2  1  0\n  1  3  1  0\n  1  4  1  0\n  1  5  1  0\n  1  6  1  0\n", 6, 5);
        Path valence = write(work.resolve("valence.sdf"), pentavalent + candidates(2));
        checkEquals(NO_CARBON_TABLES,
                    host.JNILothmarine(valence.toString(), result, 3, 2, shifts, nuclei, pattern),
                    "a failure of the run ends it with its text");
        checkEquals(List.of("30\tError: Found valence of C is not supported!"), lines(result),
                    "the valence error's line stays");

        // A damaged bond line costs only its own line; the next candidate is ranked.
        Path badBond = write(work.resolve("badbond.sdf"),
                             candidates(2) + entry(atom("C") + atom("C"), "  1  9  1  0\n", 2, 1) + candidates(1));
        checkEquals(H_DONE, host.JNILothmarine(badBond.toString(), result, 0, 2, shifts, nuclei, pattern),
                    "a bad bond line does not end the run");
        List<String> badLines = lines(result);
        checkEquals(4, badLines.size(), "one line per entry");
        checkEquals("30\tError: Encountered while reading molfile!", badLines.get(2), "the bad entry's line");
        checkEquals(badLines.get(0), badLines.get(3), "the candidate after it is ranked");

        // A missing SD file: the result file is emptied, the answer names the file.
        Path missingSd = work.resolve("absent.sdf");
        checkEquals("Error: Not possible to open " + missingSd + "!\n",
                    host.JNILothmarine(missingSd.toString(), result, 0, 2, shifts, nuclei, pattern),
                    "a missing SD file");
        check(Files.size(Paths.get(result)) == 0, "the result file is emptied");

        // Result codes framed as "Error: %s!\n".
        Path missing = work.resolve("missing.sdf");
        checkEquals("Error: Not possible to open " + missing + "!\n",
                    host.JNILothmarine(missing.toString(), result, 0, 2, shifts, nuclei, pattern),
                    "a missing SD file");
        String noFolder = work.resolve("no").resolve("result.txt").toString();
        checkEquals("Error: Not possible to open " + noFolder + "!\n",
                    host.JNILothmarine(empty.toString(), noFolder, 0, 2, shifts, nuclei, pattern),
                    "a result file that cannot be created");
        Path damaged = write(work.resolve("damaged.sdf"), candidates(1) + "x\n\n\n  0  0\n");
        checkEquals(H_DONE, host.JNILothmarine(damaged.toString(), result, 0, 2, shifts, nuclei, pattern),
                    "an entry without atoms");
        checkEquals("30\tError: Molfile contains no molecule!", lines(result).get(1), "its line");
        Path longLabel = write(work.resolve("label.sdf"),
                               "x\n\n\n  1  0\n    0.0000    0.0000    0.0000 Abcdefghi 0  0\nM  END\n$$$$\n");
        checkEquals(H_DONE, host.JNILothmarine(longLabel.toString(), result, 0, 2, shifts, nuclei, pattern),
                    "a label too long");
        checkEquals(List.of("30\tError: Atom label is too long!"), lines(result), "its line");
        checkEquals(NO_CARBON_TABLES,
                    host.JNILothmarine(many.toString(), result, 1, 2, shifts, nuclei, pattern),
                    "13C tables missing");

        // Host paths with Windows separators.
        String winPath = many.toString().replace('/', '\\');
        checkEquals(H_DONE, host.JNILothmarine(winPath, result, 0, 2, shifts, nuclei, pattern),
                    "backslash paths are converted");

        // Early answers.
        checkEquals("Error: Input arrays are incomplete!",
                    host.JNILothmarine(many.toString(), result, 0, 2, null, nuclei, pattern), "a null array");
        checkEquals("Error: Input arrays are incomplete!",
                    host.JNILothmarine(many.toString(), result, 0, 3, shifts, nuclei, pattern),
                    "arrays shorter than the count");
        checkEquals("Error: Input arrays are incomplete!",
                    host.JNILothmarine(many.toString(), result, 0, -1, shifts, nuclei, pattern), "a negative count");
        float[] bigShifts = new float[40000];
        short[] bigCounts = new short[40000];
        checkEquals("Error: Input arrays are incomplete!",
                    host.JNILothmarine(many.toString(), result, 0, 40000, bigShifts, bigCounts, bigCounts),
                    "a count beyond 16 bits");
        short[] crowded = {30000, 30000};
        checkEquals("Error: Too many measured nuclei!",
                    host.JNILothmarine(many.toString(), result, 0, 2, shifts, crowded, pattern),
                    "more measured nuclei than 16 bits count");
        String longPath = work.resolve("x".repeat(300) + ".sdf").toString();
        checkEquals("Error: File name is longer than 255 characters!",
                    host.JNILothmarine(longPath, result, 0, 2, shifts, nuclei, pattern), "a path too long");

        // The answer stays valid for file names that are not ASCII.
        Path accented = work.resolve("d\u00e9j\u00e0-vu.sdf");
        checkEquals("Error: Not possible to open " + accented + "!\n",
                    host.JNILothmarine(accented.toString(), result, 0, 2, shifts, nuclei, pattern),
                    "a name that is not ASCII");
    }
}
