import Veltrane.Ranking.RankingThread;

import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Paths;
import java.util.ArrayList;
import java.util.Comparator;
import java.util.List;

/**
 * Ranks the candidate structures of an SD file against a measured spectrum
 * with libLothmarine and prints the best ones.
 *
 * Arguments: SD file, measured signals (lines "shift nuclei pattern", '#'
 * starts a comment; or the signal table libPindaroske writes, whose header
 * line "Shift nNuclei Pattern" is skipped), method (0 1H; 1 13C by attached
 * hydrogens; 2 13C by parity; 3 13C without multiplicities), result file, how
 * many to print.
 * The library reads its shift tables from the current folder.
 */
public class RankCandidates {
    /** One candidate: its place in the SD file, its result line and structure. */
    record Candidate(int number, String line, Molecule molecule) {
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

    public static void main(String[] args) throws IOException {
        if (args.length != 5) {
            System.err.println("usage: RankCandidates sd-file measured-file method result-file count");
            System.exit(2);
        }
        List<float[]> signals = new ArrayList<>();
        for (String text : Files.readAllLines(Paths.get(args[1]), StandardCharsets.UTF_8)) {
            String line = text.replaceAll("#.*", "").trim();
            if (line.isEmpty() || line.startsWith("Shift")) continue;
            String[] f = line.split("\\s+");
            signals.add(new float[] {Float.parseFloat(f[0]), Float.parseFloat(f[1]), Float.parseFloat(f[2])});
        }
        float[] shifts = new float[signals.size()];
        short[] nuclei = new short[signals.size()];
        short[] pattern = new short[signals.size()];
        for (int i = 0; i < signals.size(); i++) {
            shifts[i] = signals.get(i)[0];
            nuclei[i] = (short) signals.get(i)[1];
            pattern[i] = (short) signals.get(i)[2];
        }
        int method = Integer.parseInt(args[2]);

        System.loadLibrary("Lothmarine");
        long start = System.nanoTime();
        String answer = new RankingThread().JNILothmarine(args[0], args[3], method, shifts.length, shifts, nuclei,
                                                          pattern);
        double seconds = (System.nanoTime() - start) / 1e9;
        System.out.println(answer.trim());
        if (answer.startsWith("Error")) System.exit(1);

        List<Molecule> molecules = Molecule.readSdFile(Paths.get(args[0]));
        List<String> lines = Files.readAllLines(Paths.get(args[3]), StandardCharsets.US_ASCII);
        List<Candidate> candidates = new ArrayList<>();
        for (int i = 0; i < lines.size() && i < molecules.size(); i++)
            candidates.add(new Candidate(i + 1, lines.get(i), molecules.get(i)));
        candidates.sort(Comparator.comparingInt(Candidate::category).thenComparingDouble(Candidate::deviation)
                            .thenComparingInt(Candidate::number));

        System.out.printf("%d candidates ranked in %.2f s%n%n", candidates.size(), seconds);
        System.out.println("rank  entry  code  mean dev  max dev  pairs   structure");
        int count = Math.min(Integer.parseInt(args[4]), candidates.size());
        for (int k = 0; k < count; k++) {
            Candidate c = candidates.get(k);
            // "<code>\t<mean> ppm  <pairs>  max dev <max> ppm  <note>" or "<code>\t<pairs>  <note>"
            String[] parts = c.line().split("\t", 2);
            java.util.regex.Matcher m = java.util.regex.Pattern
                .compile("(?:(\\S+) ppm  )?(\\S+)(?:  max dev (\\S+) ppm)?  ?(.*)").matcher(parts[1]);
            m.matches();
            String note = m.group(4).trim();
            System.out.printf("%4d  %5d  %4s  %8s  %7s  %-6s  %s%s%n", k + 1, c.number(), parts[0],
                              m.group(1) == null ? "-" : m.group(1), m.group(3) == null ? "-" : m.group(3), m.group(2),
                              c.molecule().lineFormula(), note.isEmpty() ? "" : "   (" + note + ")");
        }
    }
}
