// Renames with and without replacing, on file systems with and without
// renameat2's RENAME_NOREPLACE, and the file removed on the way out.
#include "platform/dos/entry.h"

#include <unistd.h>

#include <cerrno>

#include "platform/dos/process.h"
#include "testlib/scratch_dir.h"

namespace {

using DosEntryTest = ScratchDir;
using DosEntryDeathTest = ScratchDir;

// The table in force, with renameat2's flags refused as by an old kernel.
int rename_without_flags(const char *from, const char *to, unsigned flags)
{
    // Any flag fails with EINVAL, which makes dos_rename_new take its other way, by link and
    // unlink.
    if (flags != 0) {
        errno = EINVAL;
        return -1;
    }
    return dos_fault_ops.rename(from, to, 0);
}

TEST_F(DosEntryTest, RenameNewNeverReplacesWithOrWithoutRenameat2)
{
    // A copy with one entry replaced, so all other calls behave the same in both rounds.
    DosOps no_flags = dos_fault_ops;
    no_flags.rename = rename_without_flags;
    for (const DosOps *ops : {&dos_fault_ops, static_cast<const DosOps *>(&no_flags)}) {
        SCOPED_TRACE(ops == &dos_fault_ops ? "renameat2" : "link and unlink");
        // The table replaced is kept and put back at the end of the round, as no_flags lives only
        // as long as this test.
        const DosOps *before = dos_install(ops);
        put_file("new", "new");
        put_file("taken", "taken");
        ASSERT_EQ(symlink("nowhere", "dangling"), 0);
        // A dangling link is a taken name too, although nothing can be opened through it.
        for (const char *to : {"taken", "dangling"}) {
            errno = 0;
            EXPECT_EQ(dos_rename_new("new", to), -1) << to;
            EXPECT_EQ(errno, EEXIST) << to;
        }
        EXPECT_EQ(file_bytes("taken"), "taken");
        EXPECT_FALSE(exists("nowhere"));
        EXPECT_EQ(dos_rename_new("new", "free"), 0);
        EXPECT_EQ(file_bytes("free"), "new");
        EXPECT_FALSE(exists("new"));
        // The plain rename, by contrast, does replace: "taken" now holds what "new" held.
        EXPECT_EQ(dos_rename("free", "taken"), 0);
        EXPECT_EQ(file_bytes("taken"), "new");
        // The names are cleared for the second round, where symlink would otherwise fail on the
        // existing link.
        EXPECT_EQ(dos_unlink("taken"), 0);
        EXPECT_EQ(dos_unlink("dangling"), 0);
        EXPECT_FALSE(exists("taken"));
        dos_install(before);
    }
}

TEST_F(DosEntryTest, RegularMeansAPlainFileNotALinkToOne)
{
    put_file("plain", "");
    ASSERT_EQ(symlink("plain", "link"), 0);
    ASSERT_EQ(mkdir("dir", 0777), 0);
    EXPECT_TRUE(dos_is_regular("plain"));
    EXPECT_FALSE(dos_is_regular("link"));
    EXPECT_FALSE(dos_is_regular("dir"));
    EXPECT_FALSE(dos_is_regular("none"));
}

// One name is held at a time: the second call replaces "kept", and null clears it. The exit
// happens in a child process, but the files are shared, so the parent can check them.
TEST_F(DosEntryDeathTest, ExitRemovesTheNamedFileAndOnlyThatOne)
{
    put_file("temporary", "");
    put_file("kept", "");
    EXPECT_EXIT(
        {
            dos_remove_on_exit("kept");
            dos_remove_on_exit("temporary");
            dos_exit(7);
        },
        ::testing::ExitedWithCode(7), "");
    EXPECT_FALSE(exists("temporary"));
    EXPECT_TRUE(exists("kept"));
    EXPECT_EXIT(
        {
            dos_remove_on_exit("kept");
            dos_remove_on_exit(nullptr);
            dos_exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_TRUE(exists("kept"));
    // A name of that many characters leaves no room for its NUL and is refused.
    EXPECT_FALSE(dos_remove_on_exit(std::string(DOS_REMOVE_NAME_SIZE, 'x').c_str()));
}

}  // namespace
