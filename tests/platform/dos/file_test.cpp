// File handles: binary reads and writes, exclusive creation, the name test
// and the handling of failures of the open, fstat, fcntl, read, write and
// close calls.
#include "platform/dos/file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "testlib/scratch_dir.h"

namespace {

using namespace std::string_literals;
using DosFile = ScratchDir;

TEST_F(DosFile, ReadsBytesUnchanged)
{
    // The s suffix keeps the bytes after the embedded NUL. The carriage returns and 0x1a, the end
    // mark of DOS text files, would show any text-mode translation.
    const std::string bytes = "a\r\nb\x1a\0c\r"s;
    put_file("f.c", bytes);
    int h = dos_open("f.c");
    ASSERT_GE(h, 0);
    char buffer[32] = {};
    EXPECT_EQ(dos_read(h, buffer, sizeof buffer), static_cast<long>(bytes.size()));
    EXPECT_EQ(std::string(buffer, bytes.size()), bytes);
    EXPECT_EQ(dos_read(h, buffer, sizeof buffer), 0);
    EXPECT_EQ(dos_close(h), 0);
}

// The errno tells the cases apart: a directory gives EISDIR, a pipe EINVAL, a missing file ENOENT.
TEST_F(DosFile, OpenRefusesWhatIsNotARegularFile)
{
    ASSERT_EQ(mkdir("d.c", 0755), 0);
    ASSERT_EQ(mkfifo("p.c", 0644), 0);  // opening must not block waiting for a writer
    errno = 0;
    EXPECT_EQ(dos_open("d.c"), -1);
    EXPECT_EQ(errno, EISDIR);
    EXPECT_EQ(dos_open("p.c"), -1);
    EXPECT_EQ(errno, EINVAL);
    EXPECT_EQ(dos_open("missing.c"), -1);
    EXPECT_EQ(errno, ENOENT);
}

// Any existing name is refused, links included, and nothing is created or changed through a link:
// "nowhere" stays absent and "taken" keeps its bytes.
TEST_F(DosFile, CreateNewWritesBinaryAndRefusesAnyExistingName)
{
    int h = dos_create_new("TMP1.$$$");
    ASSERT_GE(h, 0);
    EXPECT_EQ(dos_write(h, "x\r\ny", 4), 4);
    EXPECT_EQ(dos_close(h), 0);
    EXPECT_EQ(file_bytes("TMP1.$$$"), "x\r\ny");

    put_file("taken", "keep");
    ASSERT_EQ(symlink("nowhere", "dangling"), 0);
    ASSERT_EQ(symlink("taken", "link"), 0);
    for (const char *name : {"TMP1.$$$", "taken", "dangling", "link"}) {
        errno = 0;
        EXPECT_EQ(dos_create_new(name), -1) << name;
        EXPECT_EQ(errno, EEXIST) << name;
    }
    EXPECT_FALSE(exists("nowhere"));
    EXPECT_EQ(file_bytes("taken"), "keep");
}

// The question is about the name itself, so a link counts even when its target is missing.
TEST_F(DosFile, NameExistsSeesDanglingLinks)
{
    put_file("f", "");
    ASSERT_EQ(symlink("nowhere", "dangling"), 0);
    ASSERT_EQ(mkdir("d", 0755), 0);
    EXPECT_TRUE(dos_name_exists("f"));
    EXPECT_TRUE(dos_name_exists("dangling"));
    EXPECT_TRUE(dos_name_exists("d"));
    EXPECT_FALSE(dos_name_exists("nowhere"));
}

// A link to a directory is judged as the link it is, not by its target.
TEST_F(DosFile, IsDirectoryTakesNoLinkForOne)
{
    put_file("f", "");
    ASSERT_EQ(mkdir("d", 0755), 0);
    ASSERT_EQ(symlink("d", "to_d"), 0);
    EXPECT_TRUE(dos_is_directory("d"));
    EXPECT_FALSE(dos_is_directory("to_d"));
    EXPECT_FALSE(dos_is_directory("f"));
    EXPECT_FALSE(dos_is_directory("nowhere"));
}

// A failed write returns 0 and not -1, with the reason in errno. None of its bytes reach the file,
// and the writes before and after it are untouched.
TEST_F(DosFile, InjectedWriteFailureHitsOnlyTheNthWrite)
{
    int h = dos_create_new("out");
    ASSERT_GE(h, 0);
    dos_fail_write_nth(2);
    EXPECT_EQ(dos_write(h, "ab", 2), 2);
    errno = 0;
    EXPECT_EQ(dos_write(h, "cd", 2), 0);
    EXPECT_EQ(errno, EIO);
    EXPECT_EQ(dos_write(h, "ef", 2), 2);
    dos_close(h);
    EXPECT_EQ(file_bytes("out"), "abef");
}

// Of the five bytes allowed, "abc" takes three, so "defg" is cut to "de" and returns 2 with
// ENOSPC. "h" then gets nothing, and once the fault is off "i" follows directly, giving "abcdei".
TEST_F(DosFile, FullDiskCutsTheCrossingWriteAndRefusesLaterOnes)
{
    int h = dos_create_new("out");
    ASSERT_GE(h, 0);
    dos_disk_full_after(5);
    EXPECT_EQ(dos_write(h, "abc", 3), 3);
    errno = 0;
    EXPECT_EQ(dos_write(h, "defg", 4), 2);
    EXPECT_EQ(errno, ENOSPC);
    EXPECT_EQ(dos_write(h, "h", 1), 0);
    EXPECT_EQ(errno, ENOSPC);
    dos_fail_off();
    EXPECT_EQ(dos_write(h, "i", 1), 1);
    dos_close(h);
    EXPECT_EQ(file_bytes("out"), "abcdei");
}

TEST_F(DosFile, InjectedCloseAndOpenFailures)
{
    put_file("f", "x");
    int h = dos_open("f");
    ASSERT_GE(h, 0);
    dos_fail_close_nth(1);
    errno = 0;
    EXPECT_EQ(dos_close(h), -1);
    EXPECT_EQ(errno, EIO);

    // The count starts when the fault is set and covers both ways of opening: dos_open is the
    // first call, dos_create_new the second. The refused creation leaves no file behind.
    dos_fail_open_nth(2);
    int first = dos_open("f");
    EXPECT_GE(first, 0);
    errno = 0;
    EXPECT_EQ(dos_create_new("new"), -1);
    EXPECT_EQ(errno, EACCES);
    EXPECT_FALSE(exists("new"));
    dos_close(first);
}

// The failed read does not move the position, so the next one still starts at the first byte.
TEST_F(DosFile, AFailedReadIsReportedAndTheHandleStaysUsable)
{
    put_file("f", "abc");
    int h = dos_open("f");
    ASSERT_GE(h, 0);
    dos_fail_read_nth(1);
    char buffer[8] = {};
    errno = 0;
    EXPECT_EQ(dos_read(h, buffer, sizeof buffer), -1);
    EXPECT_EQ(errno, EIO);
    EXPECT_EQ(dos_read(h, buffer, sizeof buffer), 3);
    EXPECT_EQ(std::string(buffer, 3), "abc");
    EXPECT_EQ(dos_close(h), 0);
}

// The lowest free descriptor, which a leaked one would take.
int lowest_free_descriptor()
{
    // POSIX open returns the lowest free number. It is closed at once, so the probe itself takes
    // none and two results can be compared.
    int fd = ::open("/dev/null", O_RDONLY);
    ::close(fd);
    return fd;
}

// Without fstat the kind of file is unknown and the open must fail; a failing fcntl is tolerated.
// The flags are read first and set second, so the number chooses which of the two calls fails.
TEST_F(DosFile, OpenFailsCleanlyWhenTheFileCannotBeLookedAtAndCopesWithFlagsThatStay)
{
    put_file("f", "abc");
    const struct {
        const char *what;
        DosCall call;
        long nth;
        bool opens;
    } cases[] = {
        {"fstat", DosCall::FSTAT, 1, false},
        {"fcntl F_GETFL", DosCall::FCNTL, 1, true},
        {"fcntl F_SETFL", DosCall::FCNTL, 2, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const int free_before = lowest_free_descriptor();
        dos_fail_nth(c.call, c.nth);
        errno = 0;
        int h = dos_open("f");
        dos_fail_off();
        // Shows that the fault was really met. Otherwise the two cases that still open would pass
        // without testing anything.
        EXPECT_EQ(dos_faults_fired(c.call), 1);
        if (!c.opens) {
            EXPECT_EQ(h, -1);
            EXPECT_EQ(errno, EIO);
            EXPECT_EQ(lowest_free_descriptor(), free_before) << "the refused descriptor is closed";
            continue;
        }
        ASSERT_GE(h, 0);
        char buffer[8] = {};
        EXPECT_EQ(dos_read(h, buffer, sizeof buffer), 3);
        EXPECT_EQ(dos_close(h), 0);
    }
}

// The directory is recognised only after it has been opened, so its descriptor must be closed
// again. That close is made to fail as well, and errno must still hold EISDIR afterwards; the
// fired count shows that the close went through the table.
TEST_F(DosFile, ARefusedHandleIsClosedThroughTheTable)
{
    ASSERT_EQ(mkdir("d", 0755), 0);
    dos_fail_close_nth(1);
    errno = 0;
    EXPECT_EQ(dos_open("d"), -1);
    EXPECT_EQ(errno, EISDIR) << "the refusal's reason, not the close's";
    EXPECT_EQ(dos_faults_fired(DosCall::CLOSE), 1);
}

}  // namespace
