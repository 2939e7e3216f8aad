import static jnitest.Checks.*;

import Veltrane.QIVO.IndexThread;
import Veltrane.QIVO.StructureDisplay;

import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.ArrayList;
import java.util.List;

/**
 * Loads libOrmund into this JVM and calls its two JNI entries through the
 * host classes: status texts, output files and index contents.
 * Argument: the folder of the SD fixtures.
 */
public class OrmundJniTest {
    static final String DONE = "Calculation of 2D coordinates terminated";

    static List<String> entryNames(Path sd) throws IOException {
        List<String> names = new ArrayList<>();
        String[] lines = read(sd).split("\n", -1);
        for (int i = 0; i + 1 < lines.length; i++)
            if (lines[i].equals("> <name>")) names.add(lines[i + 1]);
        return names;
    }

    static int count(String text, String what) {
        int n = 0;
        for (int i = text.indexOf(what); i >= 0; i = text.indexOf(what, i + 1)) n++;
        return n;
    }

    static String sdEntry(String name, String symbol) {
        return name + "\n  QzTest\n\n"
            + "  2  1  0  0  0  0  0  0  0  0999 V2000\n"
            + "    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
            + String.format("    0.0000    0.0000    0.0000 %-3s 0  0  0  0  0  0  0  0  0  0  0  0\n", symbol)
            + "  1  2  1  0  0  0  0\nM  END\n$$$$\n";
    }

    public static void main(String[] args) throws Exception {
        System.loadLibrary("Ormund");
        Path data = Paths.get(args[0]);
        runInTempFolder("ormund_jni", work -> run(data, work));
    }

    static void run(Path data, Path work) throws IOException {
        StructureDisplay display = new StructureDisplay();
        IndexThread indexer = new IndexThread();
        Path trees = work.resolve("trees.sdf");
        Files.copy(data.resolve("trees.sdf"), trees);
        String treesText = read(trees);
        int entries = count(treesText, "$$$$\n");

        // Index: one big-endian slot per entry, the last one the file size.
        long n = indexer.JNICreateIndex(trees.toString());
        checkEquals((long) entries, n, "JNICreateIndex counts the entries");
        byte[] ind = Files.readAllBytes(Paths.get(trees + ".ind"));
        checkEquals(4 * entries, ind.length, "index holds one slot per entry");
        long last = ((ind[ind.length - 4] & 0xFFL) << 24) | ((ind[ind.length - 3] & 0xFFL) << 16)
                  | ((ind[ind.length - 2] & 0xFFL) << 8) | (ind[ind.length - 1] & 0xFFL);
        checkEquals(Files.size(trees), last, "last slot holds the file size");
        checkEquals(-2L, indexer.JNICreateIndex(work.resolve("missing.sdf").toString()),
                    "index of a missing file gives -2");

        // Whole file laid out: success text, every entry written with 2D coordinates.
        Path out = work.resolve("out.sdf");
        String status = display.JNIOrmund(trees.toString(), out.toString(), 1, 100000, 0, null, null);
        checkEquals(DONE, status, "layout run succeeds");
        String outText = read(out);
        checkEquals(entries, count(outText, "$$$$\n"), "every entry written");
        check(outText.startsWith("Entry 1\nQz Ormund   "), "first entry header");
        check(!outText.contains("\r"), "output has LF line ends");
        List<String> names = List.of("propane", "ethanol", "acetic acid", "neopentane", "allene",
                                     "hexane", "sodium acetate", "acetonitrile");
        checkEquals(names, entryNames(out), "header names travel in name items, in order");

        // Host paths with Windows separators.
        String winIn = trees.toString().replace('/', '\\');
        String winOut = work.resolve("win.sdf").toString().replace('/', '\\');
        checkEquals(DONE, display.JNIOrmund(winIn, winOut, 1, 2, 0, null, null),
                    "backslash paths are converted");
        checkEquals(2, count(read(work.resolve("win.sdf")), "$$$$\n"), "first to last limits the run");

        // Entry list through the index: positions 1..2 of [3, 1].
        Path listed = work.resolve("listed.sdf");
        status = display.JNIOrmund(trees.toString(), listed.toString(), 1, 2, 0, new int[] {3, 1}, null);
        checkEquals(DONE, status, "entry list run succeeds");
        checkEquals(List.of(names.get(2), names.get(0)), entryNames(listed), "entry list order");
        check(read(listed).contains("Entry 2\n"), "entries numbered by the run");

        // Starting behind entry 1 uses the index.
        Path third = work.resolve("third.sdf");
        checkEquals(DONE, display.JNIOrmund(trees.toString(), third.toString(), 3, 3, 0, null, null),
                    "run from entry 3");
        checkEquals(List.of(names.get(2)), entryNames(third), "entry 3 read through the index");

        // Rewrite mode keeps the coordinates read.
        Path benzene = data.resolve("benzene.sdf");
        Path rewritten = work.resolve("rewritten.sdf");
        checkEquals(DONE, display.JNIOrmund(benzene.toString(), rewritten.toString(), 1, 1, 1, null, null),
                    "rewrite run succeeds");
        check(read(rewritten).contains("    0.0000    1.0000    0.0000 C "), "rewritten coordinates kept");

        // Element map: 17 characters hold two records; D becomes H, then H becomes Cl.
        Path deut = work.resolve("deut.sdf");
        Files.write(deut, sdEntry("deuteromethane", "D").getBytes(StandardCharsets.US_ASCII));
        Path mapped = work.resolve("mapped.sdf");
        char[] map = "D H     H Cl    X".toCharArray();
        checkEquals(DONE, display.JNIOrmund(deut.toString(), mapped.toString(), 1, 1, 0, null, map),
                    "element map run succeeds");
        check(read(mapped).contains(" Cl  0"), "element map records chain");

        // Reader errors: the last message is the status text, details after a line break.
        Path missing = work.resolve("missing.sdf");
        checkEquals("Error in Ormund: Can't open input file!\n" + missing,
                    display.JNIOrmund(missing.toString(), out.toString(), 1, 1, 0, null, null),
                    "missing input reported with its name");
        Path empty = work.resolve("empty.sdf");
        Files.write(empty, new byte[0]);
        Path refused = work.resolve("refused.sdf");
        checkEquals("Error in Ormund: Unexpected eof at begin of molecule\n" + empty,
                    display.JNIOrmund(empty.toString(), refused.toString(), 1, 100000, 0, null, null),
                    "empty input refused by name");
        Path unknown = work.resolve("unknown.sdf");
        Files.write(unknown, sdEntry("bad", "CL").getBytes(StandardCharsets.US_ASCII));
        checkEquals("Error in Ormund: Can't read SDF entry no:      1\nUnknown atomic element(s) in molecule",
                    display.JNIOrmund(unknown.toString(), out.toString(), 1, 100000, 0, null, null),
                    "unknown element");

        // Calls that cannot be honoured say why, and make no output.
        checkEquals("Error in Ormund: Bad argument mode: '7'\nmode is 0, 1 or 2",
                    display.JNIOrmund(trees.toString(), refused.toString(), 1, 2, 7, null, null), "mode 7 refused");
        checkEquals("Error in Ormund: Bad argument last: '2'\nlast is a whole number not below first (3)",
                    display.JNIOrmund(trees.toString(), refused.toString(), 3, 2, 0, null, null), "last below first");
        checkEquals("Error in Ormund: Bad argument entry list: '0'\nentries are numbered from 1",
                    display.JNIOrmund(trees.toString(), refused.toString(), 1, 1, 0, new int[] {0}, null),
                    "entry 0 in the list refused");
        checkEquals("Error in Ormund: Input file is a folder!\n" + work,
                    display.JNIOrmund(work.toString(), refused.toString(), 1, 1, 0, null, null), "folder refused");
        Path v3000 = work.resolve("v3000.sdf");
        Files.write(v3000, ("m\n\n\n  0  0  0  0  0  0            999 V3000\nM  V30 BEGIN CTAB\n"
                            + "M  V30 COUNTS 1 0 0 0 0\nM  V30 END CTAB\nM  END\n$$$$\n")
                               .getBytes(StandardCharsets.US_ASCII));
        checkEquals("Error in Ormund: V3000 records are not read\n" + v3000,
                    display.JNIOrmund(v3000.toString(), refused.toString(), 1, 1, 0, null, null), "V3000 refused");
        checkEquals(-2L, indexer.JNICreateIndex(work.toString()), "no index of a folder");

        // A missing index is built; entries beyond the file are refused.
        Path copy = work.resolve("copy.sdf");
        Files.write(copy, treesText.getBytes(StandardCharsets.US_ASCII));
        checkEquals("Error in Ormund: Input file has no entry no:      9\n" + copy,
                    display.JNIOrmund(copy.toString(), refused.toString(), 9, 9, 0, null, null),
                    "entry behind the file's end refused");
        check(Files.exists(Paths.get(copy + ".ind")), "missing index built");
        check(!Files.exists(refused), "no refused call made its output");
        checkEquals(DONE, display.JNIOrmund(trees.toString(), out.toString(), 1, 1, 0, null, null),
                    "a failed run leaves nothing behind for the next");

        // An index made before its SD file was edited is built anew.
        checkEquals((long) entries, indexer.JNICreateIndex(copy.toString()), "index of the copy");
        Files.write(copy, treesText.substring(treesText.indexOf("$$$$\n") + 5).getBytes(StandardCharsets.US_ASCII));
        Path afterEdit = work.resolve("after_edit.sdf");
        checkEquals(DONE, display.JNIOrmund(copy.toString(), afterEdit.toString(), 2, 2, 0, null, null),
                    "run on an edited file");
        checkEquals(List.of(names.get(2)), entryNames(afterEdit), "the edited file's entry 2");

        // An entry that cannot be read (iron with 10 neighbours) is reported by
        // its number in the status text; the entries after it are still laid out.
        Path ferrocene = data.resolve("ferrocene.sdf");
        Path ferroOut = work.resolve("ferrocene_out.sdf");
        checkEquals("Error in Ormund: Can't read SDF entry no:      2\nNumber of neighbour atoms exceeds 7",
                    display.JNIOrmund(ferrocene.toString(), ferroOut.toString(), 1, 100000, 0, null, null),
                    "ferrocene reported in the status text");
        checkEquals(List.of("ethanol", "acetone"), entryNames(ferroOut), "entries around the ferrocene written");

        // An output that is the input is refused and leaves the input alone.
        checkEquals("Error in Ormund: Output file is the input file!\n" + work + "/./trees.sdf",
                    display.JNIOrmund(trees.toString(), work + "/./trees.sdf", 1, 100000, 0, null, null),
                    "output that is the input refused");
        checkEquals(treesText, read(trees), "input unchanged");

        // A layout failure is written with its message and leaves the status alone.
        Path ring = work.resolve("ring.sdf");
        Path cubane = data.resolve("cubane.sdf");
        checkEquals(DONE, display.JNIOrmund(cubane.toString(), ring.toString(), 1, 1, 0, null, null),
                    "layout failure keeps the status text");
        check(read(ring).startsWith("Entry 1\n") && read(ring).contains("\nCan't simplify complex ring system\n"),
              "layout message as comment line");

        // Status text stays valid UTF-8 for file names that are not ASCII.
        Path accented = work.resolve("d\u00e9j\u00e0-vu-missing.sdf");
        checkEquals("Error in Ormund: Can't open input file!\n" + accented,
                    display.JNIOrmund(accented.toString(), out.toString(), 1, 1, 0, null, null),
                    "non-ASCII name in the status text");
    }
}
