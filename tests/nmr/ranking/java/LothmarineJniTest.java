import Veltrane.Ranking.RankingThread;

import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.Comparator;
import java.util.List;
import java.util.stream.Stream;

/**
 * Loads libLothmarine into this JVM and calls its JNI entries through the
 * host class: answers, result codes, progress and abort call-backs. Runs in a
 * folder that holds small 1H tables and no 13C tables. Argument: the folder
 * of the NMR fixtures.
 */
public class LothmarineJniTest {
    static final String H_DONE = "Comparison of H-NMR shifts terminated";
    static final String C_DONE = "Comparison of C-NMR shifts terminated";
    static int failures = 0;

    static void check(boolean ok, String what) {
        if (!ok) {
            failures++;
            System.out.println("FAILED: " + what);
        } else {
            System.out.println("ok: " + what);
        }
    }

    static void checkEquals(Object expected, Object actual, String what) {
        check(expected.equals(actual), what + " (expected <" + expected + ">, got <" + actual + ">)");
    }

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

    static Path write(Path path, String text) throws IOException {
        Files.write(path, text.getBytes(StandardCharsets.US_ASCII));
        return path;
    }

    public static void main(String[] args) throws Exception {
        System.loadLibrary("Lothmarine");
        Path data = Paths.get(args[0]);
        Path work = Files.createTempDirectory("lothmarine_jni");
        try {
            run(data, work);
        } finally {
            try (Stream<Path> s = Files.walk(work)) {
                s.sorted(Comparator.reverseOrder()).forEach(p -> p.toFile().delete());
            }
        }
        System.out.println(failures == 0 ? "all checks passed" : failures + " check(s) failed");
        System.exit(failures == 0 ? 0 : 1);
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
        checkEquals("Error: Molfile contains no molecule!\n",
                    host.JNILothmarine(damaged.toString(), result, 0, 2, shifts, nuclei, pattern),
                    "an entry without atoms");
        Path longLabel = write(work.resolve("label.sdf"),
                               "x\n\n\n  1  0\n    0.0000    0.0000    0.0000 Abcdefghi 0  0\nM  END\n$$$$\n");
        checkEquals("Error: Atom label is too long!\n",
                    host.JNILothmarine(longLabel.toString(), result, 0, 2, shifts, nuclei, pattern),
                    "a label too long");
        checkEquals("Error: The file 'sub.c13' must be in the same folder as Lothmarine.dll!\n",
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
