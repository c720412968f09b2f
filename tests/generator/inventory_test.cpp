// The inventory from a real directory: order, size limits, what qualifies,
// spelling on disk, unusable names and the scan of each file.
#include "generator/inventory.h"

#include <sys/stat.h>

#include <string>

#include "gen_fixture.h"

namespace {

std::string names(const FileNode *list)
{
    std::string out;
    for (; list != nullptr; list = list->next)
        out += std::string(list->name) + (list->next != nullptr ? "," : "");
    return out;
}

using Inventory = GenDir;

TEST_F(Inventory, HeadersAndSourcesEndUpInOneSortedList)
{
    for (const char *name : {"b.c", "a.h", "a.c", "notes.txt", "x.cpp", "y.hpp"})
        put_file(name, "");
    run_state.inventory = gen_build_inventory();
    EXPECT_EQ(names(run_state.inventory), "A.C,A.H,B.C");
    EXPECT_NE(run_state.scan_buffer, nullptr);
    EXPECT_TRUE(g_said.empty());
}

TEST_F(Inventory, SizeLimitIs65533Bytes)
{
    put_file("fits.c", std::string(MAX_SOURCE_SIZE - 16, ' ') + "\n#include \"x.h\"\n");
    ASSERT_EQ(file_bytes("fits.c").size(), 65533u);
    put_file("big.c", std::string(65534, ' '));
    put_file("huge.h", std::string(200000, ' '));
    run_state.inventory = gen_build_inventory();
    EXPECT_EQ(names(run_state.inventory), "FITS.C");
    EXPECT_TRUE(said("big.c is too large, ignored\r\n"));
    EXPECT_TRUE(said("huge.h is too large, ignored\r\n"));
    gen_scan_file(run_state.inventory);
    EXPECT_EQ(names(run_state.inventory->quoted_includes), "X.H");
}

TEST_F(Inventory, DirectoriesAndFollowedLinksCountOtherEntriesDoNot)
{
    put_file("real.txt", "");
    ASSERT_EQ(mkdir("x.c", 0755), 0);
    ASSERT_EQ(symlink("real.txt", "link.h"), 0);
    ASSERT_EQ(symlink("nowhere", "dangling.h"), 0);
    ASSERT_EQ(mkfifo("pipe.c", 0644), 0);
    run_state.inventory = gen_build_inventory();
    EXPECT_EQ(names(run_state.inventory), "LINK.H,X.C");
}

TEST_F(Inventory, CaseDuplicatesGiveOneRecordThatKeepsTheFirstSpelling)
{
    put_file("Main.c", "#include \"one.h\"\n");
    put_file("main.c", "#include \"two.h\"\n");
    put_file("MAIN.C", "#include \"three.h\"\n");
    put_file("util.H", "");
    run_state.inventory = gen_build_inventory();
    ASSERT_EQ(names(run_state.inventory), "MAIN.C,UTIL.H");
    EXPECT_STREQ(run_state.inventory->disk_name, "MAIN.C");
    EXPECT_STREQ(run_state.inventory->next->disk_name, "util.H");
    EXPECT_STREQ(gen_disk_name("UTIL.H"), "util.H");
    EXPECT_STREQ(gen_disk_name("OTHER.H"), "OTHER.H");
}

TEST_F(Inventory, FilesAreOpenedByTheirSpellingOnDisk)
{
    put_file("Mixed.c", "#include \"x.h\"\n");
    run_state.inventory = gen_build_inventory();
    EXPECT_EQ(gen_scan_file(run_state.inventory), nullptr);
    EXPECT_EQ(names(run_state.inventory->quoted_includes), "X.H");
    EXPECT_TRUE(said("Scanning MIXED.C"));
}

TEST_F(Inventory, NamesWithControlBytesAreSkippedWithAMessage)
{
    put_file("ok.c", "");
    put_file("bad\nname.c", "");
    put_file("esc\x1b[2J.h", "");
    put_file("del\x7f.c", "");
    run_state.inventory = gen_build_inventory();
    EXPECT_EQ(names(run_state.inventory), "OK.C");
    EXPECT_TRUE(said("bad?name.c has an unusable name, ignored\r\n"));
    EXPECT_TRUE(said("esc?[2J.h has an unusable name, ignored\r\n"));
    EXPECT_TRUE(said("del?.c has an unusable name, ignored\r\n"));
}

TEST_F(Inventory, AtSignsInNamesAreDoubledInMessages)
{
    put_file("a@f[#].c", "");
    put_file("b@@.c", std::string(70000, ' '));
    run_state.inventory = gen_build_inventory();
    EXPECT_TRUE(said("b@@@@.c is too large, ignored\r\n"));
    gen_scan_file(run_state.inventory);
    EXPECT_TRUE(said("Scanning A@@F[#].C"));
}

TEST_F(Inventory, ScanStopsAtAZeroByteAndReadsOneByteLessThanTheBuffer)
{
    put_file("zero.c", std::string("#include \"a.h\"\n\0#include \"b.h\"\n", 32));
    put_file("grows.c", "");
    run_state.inventory = gen_build_inventory();
    // The file grows after the search: only SCAN_BUFFER_SIZE - 1 bytes are read.
    put_file("grows.c", std::string(SCAN_BUFFER_SIZE - 1 - 16, ' ') + "\n#include \"c.h\"\n#include \"d.h\"\n");
    run_state.scan_buffer[SCAN_BUFFER_SIZE - 1] = 'x';
    FileNode *record = gen_scan_file(run_state.inventory);
    EXPECT_EQ(run_state.scan_buffer[SCAN_BUFFER_SIZE - 1], 0);
    EXPECT_EQ(names(run_state.inventory->quoted_includes), "C.H");
    gen_scan_file(record);
    EXPECT_EQ(names(record->quoted_includes), "A.H");
}

TEST_F(Inventory, AngleIncludeOfALocalFileRemovesItToo)
{
    put_file("main.c", "#include <stdio.h>\n#include \"util.h\"\n");
    put_file("stdio.h", "");
    put_file("util.h", "");
    run_state.inventory = gen_build_inventory();
    gen_scan_file(run_state.inventory);
    EXPECT_EQ(names(run_state.inventory), "MAIN.C");
}

}  // namespace
