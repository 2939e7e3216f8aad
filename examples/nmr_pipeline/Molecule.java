import java.io.BufferedReader;
import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.Comparator;
import java.util.HashMap;
import java.util.List;
import java.util.Map;

/**
 * A candidate structure of an SD file (heavy atoms and bonds of its V2000
 * molfile), written as a line formula such as CH3-C(=O)-O-CH2-CH3; a ring
 * closes between the two atoms marked with the same number, as in
 * CH2[1]-CH2-CH2-CH2-O[1] for tetrahydrofuran.
 */
public class Molecule {
    private static final Map<String, Integer> VALENCE = Map.of("C", 4, "N", 3, "O", 2, "S", 2, "F", 1, "Cl", 1,
                                                               "Br", 1, "I", 1);
    private final List<String> symbols = new ArrayList<>();
    private final List<int[]> bonds = new ArrayList<>();  // first, second (0-based), order

    public int atomCount() {
        return symbols.size();
    }

    /**
     * Reads the entries of an SD file one at a time, so a file of any size
     * is never held in memory. An entry ends, as in the ranking library, at a
     * line that begins with a dollar sign ("$$$$", "$MOL"); inside a data
     * value (from its "> " line to a blank line) only "$$$$" ends it. An
     * entry that cannot be read (a cut block, a counts line that is no
     * numbers, V3000, no atoms) is passed over whole and comes back as a
     * damaged molecule, so the entries stay in step with the library's
     * result lines, one per entry.
     */
    public static class SdReader implements AutoCloseable {
        private final BufferedReader in;
        private boolean ended;  // the line that ends the present entry was read

        public SdReader(Path path) throws IOException {
            // Every byte is a character: data values in UTF-8 or Latin-1
            // (a melting point in degrees) do not stop the reader.
            in = Files.newBufferedReader(path, StandardCharsets.ISO_8859_1);
        }

        /** The next entry, or null at the end of the file. */
        public Molecule next() throws IOException {
            ended = false;
            for (int i = 0; i < 3; i++) {
                String header = in.readLine();
                if (header == null) {
                    if (i < 2) continue;
                    return null;
                }
                // A header line "$$$$" ends an entry cut to its first lines.
                if (header.trim().equals("$$$$")) {
                    ended = true;
                    return damaged();
                }
            }
            Molecule molecule = new Molecule();
            try {
                String counts = tableLine();
                int atoms = Integer.parseInt(counts.substring(0, 3).trim());
                int bonds = Integer.parseInt(counts.substring(3, 6).trim());
                if (atoms < 1 || bonds < 0) throw new NumberFormatException("no atoms");
                for (int a = 0; a < atoms; a++) molecule.symbols.add(symbol(tableLine()));
                for (int b = 0; b < bonds; b++) {
                    String line = tableLine();
                    int first = Integer.parseInt(line.substring(0, 3).trim()) - 1;
                    int second = Integer.parseInt(line.substring(3, 6).trim()) - 1;
                    if (first < 0 || second < 0 || first >= atoms || second >= atoms)
                        throw new NumberFormatException("bond to a missing atom");
                    molecule.bonds.add(new int[] {first, second, Integer.parseInt(line.substring(6, 9).trim())});
                }
            } catch (RuntimeException | EntryEnd e) {
                return damaged();
            }
            skipToEntryEnd();
            return molecule;
        }

        /** Reads on to the entry's end (unless it was read) and marks the entry damaged. */
        private Molecule damaged() throws IOException {
            if (!ended) skipToEntryEnd();
            Molecule molecule = new Molecule();
            molecule.damaged = true;
            return molecule;
        }

        private void skipToEntryEnd() throws IOException {
            boolean inDataValue = false;
            for (String line = in.readLine(); line != null; line = in.readLine()) {
                if (line.trim().equals("$$$$") || (!inDataValue && line.startsWith("$"))) return;
                if (line.startsWith(">")) inDataValue = true;
                else if (line.isBlank()) inDataValue = false;
            }
        }

        /** A line of the connection table; no such line begins with a dollar sign. */
        private String tableLine() throws IOException, EntryEnd {
            String line = in.readLine();
            if (line == null) throw new EntryEnd();
            if (line.startsWith("$")) {
                ended = true;
                throw new EntryEnd();
            }
            return line;
        }

        /** The element of an atom line: its fourth white-space-delimited word. */
        private static String symbol(String line) {
            String[] words = line.trim().split("\\s+");
            if (words.length < 4) throw new NumberFormatException("atom line without a symbol");
            Double.parseDouble(words[0]);
            return words[3];
        }

        @Override
        public void close() throws IOException {
            in.close();
        }
    }

    /** The entry's connection table ended before it was whole. */
    private static class EntryEnd extends Exception {
        private static final long serialVersionUID = 1L;
    }

    private boolean damaged;

    /** True for an SD entry that could not be read. */
    public boolean isDamaged() {
        return damaged;
    }

    private List<int[]> neighbours(int atom) {  // {neighbour, order}
        List<int[]> list = new ArrayList<>();
        for (int[] b : bonds) {
            if (b[0] == atom) list.add(new int[] {b[1], b[2]});
            else if (b[1] == atom) list.add(new int[] {b[0], b[2]});
        }
        return list;
    }

    private String label(int atom) {
        String symbol = symbols.get(atom);
        int used = 0;
        for (int[] n : neighbours(atom)) used += n[1];
        int hydrogens = VALENCE.getOrDefault(symbol, 0) - used;
        return hydrogens <= 0 ? symbol : hydrogens == 1 ? symbol + "H" : symbol + "H" + hydrogens;
    }

    private static String bond(int order) {
        return order == 2 ? "=" : order == 3 ? "#" : "-";
    }

    /** The line formula, starting at a chain end when there is one. */
    public String lineFormula() {
        if (damaged) return "(damaged entry)";
        int n = symbols.size();
        int start = 0;
        for (int a = n - 1; a >= 0; a--)
            if (neighbours(a).size() == 1 && symbols.get(a).equals("C")) start = a;
        int[] parent = new int[n];
        int[] order = new int[n];  // depth-first visiting order, -1 unvisited
        java.util.Arrays.fill(order, -1);
        List<List<Integer>> children = new ArrayList<>();
        for (int a = 0; a < n; a++) children.add(new ArrayList<>());
        Map<Integer, List<String>> closures = new HashMap<>();
        int[] counter = {0, 0};  // visits, ring closures
        visit(start, -1, parent, order, children, closures, counter);
        int[] size = new int[n];
        subtreeSize(start, children, size);
        return write(start, children, size, closures);
    }

    private void visit(int atom, int from, int[] parent, int[] order, List<List<Integer>> children,
                       Map<Integer, List<String>> closures, int[] counter) {
        parent[atom] = from;
        order[atom] = counter[0]++;
        for (int[] nb : neighbours(atom)) {
            int next = nb[0];
            if (next == from) continue;
            if (order[next] < 0) {
                children.get(atom).add(next);
                visit(next, atom, parent, order, children, closures, counter);
            } else if (order[next] < order[atom]) {
                String mark = "[" + (++counter[1]) + "]";
                closures.computeIfAbsent(next, k -> new ArrayList<>()).add((nb[1] > 1 ? bond(nb[1]) : "") + mark);
                closures.computeIfAbsent(atom, k -> new ArrayList<>()).add(mark);
            }
        }
    }

    private int subtreeSize(int atom, List<List<Integer>> children, int[] size) {
        size[atom] = 1;
        for (int child : children.get(atom)) size[atom] += subtreeSize(child, children, size);
        return size[atom];
    }

    private int order(int a, int b) {
        for (int[] bd : bonds)
            if ((bd[0] == a && bd[1] == b) || (bd[0] == b && bd[1] == a)) return bd[2];
        return 1;
    }

    // Branches in parentheses, the largest branch last so the main chain runs on.
    private String write(int atom, List<List<Integer>> children, int[] size, Map<Integer, List<String>> closures) {
        StringBuilder text = new StringBuilder(label(atom));
        for (String closure : closures.getOrDefault(atom, List.of())) text.append(closure);
        List<Integer> kids = new ArrayList<>(children.get(atom));
        kids.sort(Comparator.comparingInt(k -> size[k]));
        for (int k = 0; k < kids.size(); k++) {
            int child = kids.get(k);
            String branch = bond(order(atom, child)) + write(child, children, size, closures);
            text.append(k < kids.size() - 1 ? "(" + branch + ")" : branch);
        }
        return text.toString();
    }
}
