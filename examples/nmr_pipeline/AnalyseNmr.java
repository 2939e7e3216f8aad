import Veltrane.Ranking.RankingInput;

import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Paths;

/**
 * Turns a measured spectrum into its table of signals with libPindaroske and
 * prints the table.
 *
 * Arguments: molfile of the proposed structure (for 13C only its number of
 * carbons counts), JCAMP-DX spectrum, method (0 1H; 1 or 3 13C; 2 13C whose
 * peak signs show the parity of the attached hydrogens), table file to write.
 * The library reads the 13C shift tables from the current folder.
 */
public class AnalyseNmr {
    public static void main(String[] args) throws IOException {
        if (args.length != 4) {
            System.err.println("usage: AnalyseNmr molfile spectrum-file method table-file");
            System.exit(2);
        }
        int method = 0;
        try {
            method = Integer.parseInt(args[2]);
        } catch (NumberFormatException e) {
            System.out.println("Error: method must be a whole number!");
            System.exit(1);
        }
        System.loadLibrary("Pindaroske");
        String answer = new RankingInput().JNIPindaroske(args[0], args[1], args[3], method);
        System.out.println(answer.trim());
        if (answer.startsWith("Error")) System.exit(1);
        System.out.print(new String(Files.readAllBytes(Paths.get(args[3])), StandardCharsets.US_ASCII));
    }
}
