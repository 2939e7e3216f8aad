package jnitest;

import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.Comparator;
import java.util.stream.Stream;

/**
 * The checks every JVM test of the JNI libraries uses (compiled into each of
 * them by cmake/JniTestHost.cmake): a check prints "ok: " or "FAILED: " with
 * its text and counts the failures; runInTempFolder runs the test in a
 * temporary folder of its own, removes the folder, prints the verdict and
 * ends the JVM with status 1 when a check failed.
 */
public final class Checks {
    private static int failures = 0;

    private Checks() {
    }

    /** The body of a test, given its temporary folder. */
    public interface Body {
        void run(Path work) throws Exception;
    }

    public static void check(boolean ok, String what) {
        if (!ok) failures++;
        System.out.println((ok ? "ok: " : "FAILED: ") + what);
    }

    public static void checkEquals(Object expected, Object actual, String what) {
        check(expected.equals(actual), what + " (expected <" + expected + ">, got <" + actual + ">)");
    }

    /** The file's text, one character per byte; "<none>" when the file does not exist. */
    public static String read(Path path) throws IOException {
        return Files.exists(path) ? new String(Files.readAllBytes(path), StandardCharsets.ISO_8859_1) : "<none>";
    }

    /** Writes the text as ASCII and returns the path. */
    public static Path write(Path path, String text) throws IOException {
        Files.write(path, text.getBytes(StandardCharsets.US_ASCII));
        return path;
    }

    /** Runs the body in a new temporary folder, then ends the JVM with the verdict. */
    public static void runInTempFolder(String prefix, Body body) throws Exception {
        Path work = Files.createTempDirectory(prefix);
        try {
            body.run(work);
        } finally {
            try (Stream<Path> s = Files.walk(work)) {
                s.sorted(Comparator.reverseOrder()).forEach(p -> p.toFile().delete());
            }
        }
        System.out.println(failures == 0 ? "all checks passed" : failures + " check(s) failed");
        System.exit(failures == 0 ? 0 : 1);
    }
}
