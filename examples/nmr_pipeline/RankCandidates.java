import Veltrane.Ranking.RankingThread;

import java.io.BufferedReader;
import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Paths;
import java.util.ArrayList;
import java.util.Comparator;
import java.util.List;
import java.util.PriorityQueue;

/**
 * Ranks the candidate structures of an SD file against a measured spectrum
 * with libLothmarine and prints the best ones.
 *
 * Arguments: SD file, measured signals (lines "shift nuclei pattern", '#'
 * starts a comment; or the signal table libPindaroske writes, whose header
 * line "Shift nNuclei Pattern" is skipped), method (0 1H; 1 13C by attached
 * hydrogens; 2 13C by parity; 3 13C without multiplicities), result file, how
 * many to print.
 * The library reads its shift tables from the current folder. The SD file
 * and the result file are read side by side, one candidate at a time, and
 * only the best ones are kept, so files of millions of candidates fit.
 */
public class RankCandidates {
    /** One candidate: its place in the SD file and its result line. */
    record Candidate(int number, String line) {
        int category() {
            return Integer.parseInt(line.substring(0, line.indexOf('\t'))) / 10;
        }

        /** The mean deviation in ppm; lines without one sort last. */
        double deviation() {
            String[] fields = line.split("\t", 2)[1].trim().split("\\s+");
            return fields.length > 1 && fields[1].equals("ppm") ? Math.abs(Double.parseDouble(fields[0]))
                                                              : Double.MAX_VALUE;
        }
    }

    /** A candidate kept among the best, with its structure. */
    record Ranked(Candidate candidate, Molecule molecule) {}

    /** Best first: category, then mean deviation, then place in the file. */
    static final Comparator<Candidate> BEST_FIRST = Comparator.comparingInt(Candidate::category)
        .thenComparingDouble(Candidate::deviation).thenComparingInt(Candidate::number);

    /** Stops the run with a message in the library's manner. */
    static void fail(String message) {
        System.out.println("Error: " + message);
        System.exit(1);
    }

    /**
     * The measured signals: shift, nuclei and pattern per line. A file that
     * cannot be read, the failure line an analysis writes in place of its
     * table, a line that is no signal, or a file without any signal stops
     * the run with a message.
     */
    static List<float[]> readSignals(String path) {
        List<String> lines = List.of();
        try {
            lines = Files.readAllLines(Paths.get(path), StandardCharsets.UTF_8);
        } catch (IOException | java.io.UncheckedIOException e) {
            fail("Not possible to open " + path + "!");
        }
        List<float[]> signals = new ArrayList<>();
        for (int number = 1; number <= lines.size(); number++) {
            String line = lines.get(number - 1).replaceAll("#.*", "").trim();
            if (line.isEmpty() || line.startsWith("Shift")) continue;
            if (line.startsWith("Error")) fail(path + " holds no signals: " + line);
            String[] f = line.split("\\s+");
            try {
                if (f.length < 3) throw new NumberFormatException();
                signals.add(new float[] {Float.parseFloat(f[0]), Float.parseFloat(f[1]), Float.parseFloat(f[2])});
            } catch (NumberFormatException e) {
                fail("Line " + number + " of " + path + " is no signal (shift nuclei pattern): " + line);
            }
        }
        if (signals.isEmpty()) fail(path + " holds no signals!");
        return signals;
    }

    /**
     * The library empties the result file before it writes: one that is the
     * measured file, under any name, would lose the measured signals.
     */
    static void refuseMeasuredAsResult(String measured, String result) {
        try {
            if (Files.exists(Paths.get(result)) && Files.isSameFile(Paths.get(measured), Paths.get(result)))
                fail("Not possible to write " + result + ": it is the measured file " + measured + "!");
        } catch (IOException e) {
            fail("Not possible to write " + result + "!");
        }
    }

    public static void main(String[] args) throws IOException {
        if (args.length != 5) {
            System.err.println("usage: RankCandidates sd-file measured-file method result-file count");
            System.exit(2);
        }
        List<float[]> signals = readSignals(args[1]);
        refuseMeasuredAsResult(args[1], args[3]);
        float[] shifts = new float[signals.size()];
        short[] nuclei = new short[signals.size()];
        short[] pattern = new short[signals.size()];
        for (int i = 0; i < signals.size(); i++) {
            shifts[i] = signals.get(i)[0];
            nuclei[i] = (short) signals.get(i)[1];
            pattern[i] = (short) signals.get(i)[2];
        }
        int method = 0, count = 0;
        try {
            method = Integer.parseInt(args[2]);
            count = Integer.parseInt(args[4]);
        } catch (NumberFormatException e) {
            fail("method and count must be whole numbers!");
        }

        System.loadLibrary("Lothmarine");
        RankingThread host = new RankingThread();
        long start = System.nanoTime();
        String answer = host.JNILothmarine(args[0], args[3], method, shifts.length, shifts, nuclei, pattern);
        double seconds = (System.nanoTime() - start) / 1e9;
        host.endProgress();
        System.out.println(answer.trim());
        if (answer.startsWith("Error")) System.exit(1);

        // The worst of the kept candidates on top, so that a better one replaces it.
        PriorityQueue<Ranked> best = new PriorityQueue<>(
            Comparator.comparing(Ranked::candidate, BEST_FIRST.reversed()));
        int ranked = 0;
        try (Molecule.SdReader molecules = new Molecule.SdReader(Paths.get(args[0]));
             BufferedReader lines = Files.newBufferedReader(Paths.get(args[3]), StandardCharsets.ISO_8859_1)) {
            for (String line = lines.readLine(); line != null; line = lines.readLine()) {
                Molecule molecule = molecules.next();
                if (molecule == null) break;
                Candidate candidate = new Candidate(++ranked, line);
                if (count < 1) continue;
                if (best.size() == count && BEST_FIRST.compare(candidate, best.peek().candidate()) >= 0) continue;
                best.add(new Ranked(candidate, molecule));
                if (best.size() > count) best.poll();
            }
        }
        List<Ranked> top = new ArrayList<>(best);
        top.sort(Comparator.comparing(Ranked::candidate, BEST_FIRST));

        System.out.printf("%d candidates ranked in %.2f s%n%n", ranked, seconds);
        System.out.println("rank  entry  code  mean dev  max dev  pairs   structure");
        for (int k = 0; k < top.size(); k++) {
            Candidate c = top.get(k).candidate();
            // "<code>\t<mean> ppm  <pairs>  max dev <max> ppm  <note>", "<code>\t<pairs>  <note>",
            // or "<code>\tError: <message>" for a candidate that could not be read or predicted
            String[] parts = c.line().split("\t", 2);
            java.util.regex.Matcher m = java.util.regex.Pattern
                .compile("(?:(\\S+) ppm  )?(\\d+/\\d+/\\d+)?(?:  max dev (\\S+) ppm)?\\s*(.*)").matcher(parts[1]);
            m.matches();
            String note = m.group(4).trim();
            System.out.printf("%4d  %5d  %4s  %8s  %7s  %-6s  %s%s%n", k + 1, c.number(), parts[0],
                              m.group(1) == null ? "-" : m.group(1), m.group(3) == null ? "-" : m.group(3),
                              m.group(2) == null ? "-" : m.group(2),
                              top.get(k).molecule().lineFormula(), note.isEmpty() ? "" : "   (" + note + ")");
        }
    }
}
