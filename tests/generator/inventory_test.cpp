// The inventory from a real directory: order, size limits, what qualifies,
// spelling on disk, unusable names and the scan of each file with its pop-up.
#include "generator/dir_search.h"

#include <sys/stat.h>

#include <string>

#include "gen_fixture.h"
#include "generator/dos/include_scan.h"
#include "generator/file_list.h"

namespace {

using Inventory = GenDir;

TEST_F(Inventory, HeadersAndSourcesEndUpInOneSortedList)
{
    // The files are laid down out of order, and the list comes back sorted by capitalised name;
    // .txt, .cpp and .hpp do not qualify.
    for (const char *name : {"b.c", "a.h", "a.c", "notes.txt", "x.cpp", "y.hpp"})
        put_file(name, "");
    run_state.inventory = gen_build_inventory(format);
    EXPECT_EQ(names(run_state.inventory), "A.C,A.H,B.C");
    EXPECT_NE(run_state.scan_buffer, nullptr);
    EXPECT_TRUE(tap.shots.empty()) << "no message, no key read";
}

TEST_F(Inventory, SizeLimitIs65533Bytes)
{
    // The last line with its two newlines takes 16 bytes, so the file is exactly the largest size
    // and its include ends on the last byte.
    put_file("fits.c", std::string(MAX_SOURCE_SIZE - 16, ' ') + "\n#include \"x.h\"\n");
    ASSERT_EQ(file_bytes("fits.c").size(), 65533u);
    // One byte over the limit is enough to be refused.
    put_file("big.c", std::string(65534, ' '));
    put_file("huge.h", std::string(200000, ' '));
    // The Enter is read by the first box and ignored, then each Esc closes one box.
    keys({KEY_ENTER, KEY_ESC, KEY_ESC});
    run_state.inventory = gen_build_inventory(format);
    EXPECT_EQ(names(run_state.inventory), "FITS.C");
    // Headers come first; Enter does not close a message box.
    EXPECT_EQ(messages_shown(),
              (std::vector<std::string>{"huge.h is too large, ignored", "big.c is too large, ignored"}));
    // Finding X.H shows that a file of the largest size is read to its very end.
    gen_scan_file(run_state.inventory);
    EXPECT_EQ(names(run_state.inventory->quoted_includes), "X.H");
}

TEST_F(Inventory, DirectoriesAndFollowedLinksCountOtherEntriesDoNot)
{
    put_file("real.txt", "");
    ASSERT_EQ(mkdir("x.c", 0755), 0);
    // A link is judged by what it points to but listed under its own name: link.h counts although
    // its target is a .txt file, and dangling.h does not, having no target.
    ASSERT_EQ(symlink("real.txt", "link.h"), 0);
    ASSERT_EQ(symlink("nowhere", "dangling.h"), 0);
    // Opening a pipe that has no writer would block, so it has to be left out before any scan.
    ASSERT_EQ(mkfifo("pipe.c", 0644), 0);
    run_state.inventory = gen_build_inventory(format);
    EXPECT_EQ(names(run_state.inventory), "LINK.H,X.C");
}

TEST_F(Inventory, CaseDuplicatesGiveOneRecordThatKeepsTheFirstSpellingAndNameTheOthers)
{
    // The three names differ only in case, so this needs a file system that tells case apart. In
    // byte order they run MAIN.C, Main.c, main.c; the first gets the record and the other two are
    // named in that order.
    put_file("Main.c", "#include \"one.h\"\n");
    put_file("main.c", "#include \"two.h\"\n");
    put_file("MAIN.C", "#include \"three.h\"\n");
    put_file("util.H", "");
    keys({KEY_ESC, KEY_ESC});
    run_state.inventory = gen_build_inventory(format);
    ASSERT_EQ(names(run_state.inventory), "MAIN.C,UTIL.H");
    EXPECT_EQ(messages_shown(), (std::vector<std::string>{"Main.c has the name of another file, ignored",
                                                          "main.c has the name of another file, ignored"}));
    EXPECT_STREQ(run_state.inventory->disk_name, "MAIN.C");
    EXPECT_STREQ(run_state.inventory->next->disk_name, "util.H");
    // The lookup goes from the capitalised name to the spelling on disk, and a name without a
    // record comes back unchanged.
    EXPECT_STREQ(gen_disk_name("UTIL.H"), "util.H");
    EXPECT_STREQ(gen_disk_name("OTHER.H"), "OTHER.H");
}

TEST_F(Inventory, FilesAreOpenedByTheirSpellingOnDisk)
{
    put_file("Mixed.c", "#include \"x.h\"\n");
    run_state.inventory = gen_build_inventory(format);
    // The scan returns the record to scan next, which is null after the only file. Where case
    // matters, opening MIXED.C would fail, so the include found below proves that the disk
    // spelling was used.
    EXPECT_EQ(gen_scan_file(run_state.inventory), nullptr);
    EXPECT_EQ(names(run_state.inventory->quoted_includes), "X.H");
    EXPECT_TRUE(was_written("Scanning MIXED.C"));
    EXPECT_EQ(saved_depth, 0) << "the pop-up is gone once the file is scanned";
}

TEST_F(Inventory, NamesThatMakeCannotCarryAreSkippedWithAMessage)
{
    // Each name on disk is paired with its form in the message: control bytes and DEL become
    // question marks, while the other characters show as they are.
    struct Case {
        const char *name;
        const char *shown;
    } cases[] = {
        {"bad\nname.c", "bad?name.c"},
        {"esc\x1b[2J.h", "esc?[2J.h"},
        {"del\x7f.c", "del?.c"},
        {"my file.c", "my file.c"},
        {"a#b.c", "a#b.c"},
        {"c:x.h", "c:x.h"},
        {"a;b.c", "a;b.c"},
        {"x=y.c", "x=y.c"},
        {"%.h", "%.h"},
        {".c", ".c"},
        {".H", ".H"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.shown);
        // The messages are gathered from every recorded shot, so each round must start with fresh
        // state and no shots.
        gen_reset_state(format);
        tap.shots.clear();
        // A good file beside the bad one shows that only the bad one is dropped.
        put_file("ok.c", "");
        put_file(c.name, "");
        keys({KEY_ESC});
        run_state.inventory = gen_build_inventory(format);
        EXPECT_EQ(names(run_state.inventory), "OK.C");
        EXPECT_EQ(messages_shown(), std::vector<std::string>{std::string(c.shown) + " has an unusable name, ignored"});
        // Without this the next round would find this name as well and wait for a second Esc.
        std::remove(c.name);
    }
}

TEST_F(Inventory, AtSignsInNamesShowOnceInMessages)
{
    // One name has a single at sign and the other two in a row; each must be shown with as many as
    // it has on disk.
    put_file("a@c[1].c", "");
    put_file("b@@.c", std::string(70000, ' '));
    keys({KEY_ESC});
    run_state.inventory = gen_build_inventory(format);
    EXPECT_EQ(messages_shown(), std::vector<std::string>{"b@@.c is too large, ignored"});
    // The file that is too large got no record, so the list starts with A@C[1].C.
    gen_scan_file(run_state.inventory);
    EXPECT_TRUE(was_written("Scanning A@C[1].C"));
}

TEST_F(Inventory, ScanStopsAtAZeroByteAndReadsOneByteLessThanTheBuffer)
{
    // The zero byte is appended as a character, since a literal holding it would be cut there when
    // made a string.
    put_file("zero.c", std::string("#include \"a.h\"\n") + '\0' + "#include \"b.h\"\n");
    put_file("grows.c", "");
    run_state.inventory = gen_build_inventory(format);
    // The file grows after the search: only SCAN_BUFFER_SIZE - 1 bytes are read.
    put_file("grows.c", std::string(SCAN_BUFFER_SIZE - 1 - 16, ' ') + "\n#include \"c.h\"\n#include \"d.h\"\n");
    // The mark shows that the scan itself writes the closing zero. The blanks and the 16 bytes of
    // the c.h line fill the read exactly, which leaves d.h beyond it.
    run_state.scan_buffer[SCAN_BUFFER_SIZE - 1] = 'x';
    FileNode *record = gen_scan_file(run_state.inventory);
    EXPECT_EQ(run_state.scan_buffer[SCAN_BUFFER_SIZE - 1], 0);
    EXPECT_EQ(names(run_state.inventory->quoted_includes), "C.H");
    // GROWS.C sorts before ZERO.C, so the record returned by the first scan is zero.c. Its scan
    // uses the same buffer and ends before b.h.
    gen_scan_file(record);
    EXPECT_EQ(names(record->quoted_includes), "A.H");
}

TEST_F(Inventory, AngleIncludeOfALocalFileRemovesItToo)
{
    put_file("main.c", "#include <stdio.h>\n#include \"util.h\"\n");
    put_file("stdio.h", "");
    put_file("util.h", "");
    run_state.inventory = gen_build_inventory(format);
    // The scan takes included files off the inventory as it goes, whether quoted or in angle
    // brackets, so both headers disappear and only the source is left.
    gen_scan_file(run_state.inventory);
    EXPECT_EQ(names(run_state.inventory), "MAIN.C");
}

}  // namespace
