// Directory search: pattern matching, which entries qualify, their order, sizes
// and attributes, a directory that cannot be read, and running out of memory.
#include "platform/dos/find.h"

#include <sys/socket.h>
#include <sys/un.h>

#include <cerrno>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "testlib/scratch_dir.h"

namespace {

// Runs the directory search on real files in the fixture's scratch directory and checks what comes
// back. Ordinary cases go through search(), which opens, drains and closes one search and copies
// the results into Found values. Tests of a failing open call dos_find_open and dos_find_next
// directly, because search() expects the open to succeed. Faults are armed just before the call
// under test, and the fault counters then show that they were really hit.
struct Found {
    std::string name;
    long size;
    std::uint8_t attrib;
};

// A failed open is recorded but does not stop the helper. It still calls next and close, which
// relies on next giving nullptr after a failed open, as the failure tests below check.
std::vector<Found> search(const char *pattern, std::uint8_t mask)
{
    DosSearch s;
    std::vector<Found> found;
    EXPECT_EQ(dos_find_open(&s, pattern, mask), 0);
    // The std::string in Found takes its own copy of the name, so the results can be used after
    // the search is closed.
    while (const DosEntry *e = dos_find_next(&s))
        found.push_back({e->name, e->size, e->attrib});
    dos_find_close(&s);
    return found;
}

std::vector<std::string> names(const std::vector<Found> &found)
{
    std::vector<std::string> out;
    for (const Found &f : found)
        out.push_back(f.name);
    return out;
}

TEST(DosMatch, PatternTable)
{
    // The last dot decides the extension: "*.H" takes a.b.h, while "*.C" refuses x.c.bak. A star
    // may stand for nothing, so .c matches "*.C", but ? needs exactly one character, so "?.C"
    // refuses ab.c. "*.*" also takes a name with no dot.
    struct Case {
        const char *pattern;
        const char *name;
        bool match;
    } cases[] = {
        {"*.H", "util.h", true},    {"*.H", "UTIL.H", true},    {"*.H", "util.hh", false}, {"*.H", "util.c", false},
        {"*.H", "util", false},     {"*.H", "a.b.h", true},     {"*.H", "h", false},       {"*.C", "x.c", true},
        {"*.C", "x.cpp", false},    {"*.C", "x.c.bak", false},  {"*.C", ".c", true},       {"?.C", "ab.c", false},
        {"?.C", "a.c", true},       {"A*.C", "abc.C", true},    {"A*.C", "bac.c", false},  {"*.*", "noext", true},
        {"*X*.C", "aaXbb.c", true}, {"*X*.C", "aabb.c", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(dos_match(c.pattern, c.name), c.match) << c.pattern << " vs " << c.name;
}

using DosFind = ScratchDir;

// The order is by ASCII code: A 0x41, B 0x42, _ 0x5F, a 0x61, b 0x62, ~ 0x7E. Having both b.c and
// B.C needs a file system that tells case apart.
TEST_F(DosFind, EntriesComeInByteOrderOfTheirNames)
{
    for (const char *name : {"b.c", "B.C", "a.C", "_z.c", "A.c", "~.c", "other.h"})
        put_file(name, "x");
    EXPECT_EQ(names(search("*.C", 0xFF)), (std::vector<std::string>{"A.c", "B.C", "_z.c", "a.C", "b.c", "~.c"}));
}

TEST_F(DosFind, RegularFilesAndDirectoriesQualifyOtherKindsDoNot)
{
    put_file("plain.c", std::string(1234, 'x'));
    // This name does not match the pattern, so its 77 bytes can only show up through link.c. The
    // link's own size would be 10, the length of its target's name.
    put_file("target.txt", std::string(77, 'y'));
    ASSERT_EQ(mkdir("dir.c", 0755), 0);
    ASSERT_EQ(symlink("target.txt", "link.c"), 0);
    // The name matches, but there is no target whose kind could qualify.
    ASSERT_EQ(symlink("missing.txt", "dangling.c"), 0);
    ASSERT_EQ(mkfifo("fifo.c", 0644), 0);
    int sock = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(sock, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // bind creates the socket's file. Its name matches too, so only its kind can keep it out of
    // the result.
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s/sock.c", dir_.c_str());
    ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr *>(&addr), sizeof addr), 0);

    std::vector<Found> found = search("*.C", 0xFF);
    close(sock);
    // An ASSERT, because the checks below index found by this order: 0 is the directory, 1 the
    // link, 2 the plain file.
    ASSERT_EQ(names(found), (std::vector<std::string>{"dir.c", "link.c", "plain.c"}));
    EXPECT_EQ(found[0].size, 0);
    EXPECT_EQ(found[0].attrib & FA_DIREC, FA_DIREC);
    EXPECT_EQ(found[1].size, 77);  // the link is followed
    EXPECT_EQ(found[2].size, 1234);
    EXPECT_EQ(found[2].attrib & FA_DIREC, 0);
}

TEST_F(DosFind, MaskDecidesOnDirectoriesAndHiddenNames)
{
    put_file("a.c", "");
    put_file(".hidden.c", "");
    ASSERT_EQ(mkdir("d.c", 0755), 0);
    // Plain files come even with mask 0. FA_DIREC adds directories but not the dot name, which
    // counts as hidden and needs its own bit, here given by 0xFF.
    EXPECT_EQ(names(search("*.C", 0)), (std::vector<std::string>{"a.c"}));
    EXPECT_EQ(names(search("*.C", FA_DIREC)), (std::vector<std::string>{"a.c", "d.c"}));
    EXPECT_EQ(names(search("*.C", 0xFF)), (std::vector<std::string>{".hidden.c", "a.c", "d.c"}));
}

TEST_F(DosFind, ReadOnlyFilesCarryTheAttribute)
{
    put_file("ro.c", "");
    ASSERT_EQ(chmod("ro.c", 0444), 0);
    std::vector<Found> found = search("*.C", 0xFF);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].attrib & FA_RDONLY, FA_RDONLY);
}

TEST_F(DosFind, EachKindCarriesItsAttributes)
{
    put_file("plain.c", "");
    put_file("ro.c", "");
    ASSERT_EQ(chmod("ro.c", 0444), 0);
    put_file(".dot.c", "");
    ASSERT_EQ(mkdir("dir.c", 0755), 0);
    ASSERT_EQ(mkdir("rodir.c", 0555), 0);
    ASSERT_EQ(mkdir(".dotdir.c", 0755), 0);
    // Whole attribute bytes are compared, so an extra bit fails as well. Files carry FA_ARCH and
    // directories do not, while hidden and read-only combine with either. The rows must stay in
    // byte order: .dot.c precedes .dotdir.c because '.' is below 'd'.
    const struct {
        const char *name;
        std::uint8_t attrib;
    } expected[] = {
        {".dot.c", FA_ARCH | FA_HIDDEN}, {".dotdir.c", FA_DIREC | FA_HIDDEN}, {"dir.c", FA_DIREC}, {"plain.c", FA_ARCH},
        {"ro.c", FA_ARCH | FA_RDONLY},   {"rodir.c", FA_DIREC | FA_RDONLY},
    };
    std::vector<Found> found = search("*.C", 0xFF);
    ASSERT_EQ(found.size(), std::size(expected));
    for (std::size_t i = 0; i < found.size(); ++i) {
        EXPECT_EQ(found[i].name, expected[i].name);
        EXPECT_EQ(found[i].attrib, expected[i].attrib) << expected[i].name;
    }
}

TEST_F(DosFind, ManyEntriesKeepTheirOwnNamesAndSizes)
{
    // Enough long names that the name pool and the entry array move several
    // times while the directory is read, laid down against name order.
    const std::string stem(60, 'n');
    std::vector<std::string> want;
    for (int i = 299; i >= 0; --i) {
        char number[8];
        // Zero padding makes byte order equal number order: without it, 10 would sort before 9.
        std::snprintf(number, sizeof number, "%03d", i);
        put_file(stem + number + ".c", std::string(static_cast<std::size_t>(i), 'x'));
        // Files are made from 299 down to 0, so inserting at the front leaves want ascending.
        want.insert(want.begin(), stem + number + ".c");
    }
    std::vector<Found> found = search("*.C", 0xFF);
    ASSERT_EQ(names(found), want);
    // File number i holds i bytes, so after sorting the index is also the expected size, and a
    // size attached to the wrong name shows.
    for (std::size_t i = 0; i < found.size(); ++i)
        EXPECT_EQ(found[i].size, static_cast<long>(i)) << found[i].name;
}

TEST_F(DosFind, EmptyResultAndExhaustedSearch)
{
    DosSearch s;
    // Finding no match is not an error: the open succeeds and the first next already gives
    // nullptr. The second call checks that an exhausted search stays exhausted.
    ASSERT_EQ(dos_find_open(&s, "*.C", 0xFF), 0);
    EXPECT_EQ(dos_find_next(&s), nullptr);
    EXPECT_EQ(dos_find_next(&s), nullptr);
    dos_find_close(&s);
}

TEST_F(DosFind, EveryFailedAllocationReportsNoMemoryAndLeaksNothing)
{
    for (int i = 0; i < 40; ++i)
        put_file("f" + std::to_string(i) + ".c", "");
    long before = mem_alloc_count();
    EXPECT_EQ(search("*.C", 0xFF).size(), 40u);
    // One good search gives the number of allocations, and each is then made to fail in turn. The
    // count covers next and close too, so the loop holds only if all the allocations happen in the
    // open.
    long used = mem_alloc_count() - before;
    ASSERT_GE(used, 3);
    for (long n = 1; n <= used; ++n) {
        mem_fail_nth(n);
        DosSearch s;
        // Cleared so that ENOMEM must come from this open and not from the previous round.
        errno = 0;
        EXPECT_EQ(dos_find_open(&s, "*.C", 0xFF), -1) << "allocation " << n;
        EXPECT_EQ(errno, ENOMEM);
        EXPECT_EQ(dos_find_next(&s), nullptr);
        dos_find_close(&s);
    }
    mem_fail_off();
}

TEST_F(DosFind, ADirectoryThatCannotBeReadGivesAnErrorAndNoEntries)
{
    for (int i = 0; i < 5; ++i)
        put_file("f" + std::to_string(i) + ".c", "");
    // readdir is called once per entry (., .., five files) and once more at the end.
    const struct {
        // With the fifth readdir failing, four entries have been read, at least two of them
        // matching files, and these must be thrown away. At the eighth, readdir returns null just
        // as at a normal end, so only errno tells the error apart.
        const char *what;
        DosCall call;
        long nth;
        int error;
    } cases[] = {
        {"opendir", DosCall::OPENDIR, 1, EACCES},
        {"first readdir", DosCall::READDIR, 1, EIO},
        {"readdir after some entries", DosCall::READDIR, 5, EIO},
        {"readdir that would end the directory", DosCall::READDIR, 8, EIO},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        dos_fail_nth(c.call, c.nth);
        DosSearch s;
        errno = 0;
        EXPECT_EQ(dos_find_open(&s, "*.C", 0xFF), -1);
        EXPECT_EQ(errno, c.error);
        // Shows that the planned call was reached; otherwise the -1 could have another cause.
        EXPECT_EQ(dos_faults_fired(c.call), 1);
        EXPECT_EQ(dos_find_next(&s), nullptr) << "nothing of what was read before the error";
        dos_find_close(&s);
        dos_fail_off();
    }
    // With the faults off, the same directory gives all five files.
    EXPECT_EQ(search("*.C", 0xFF).size(), 5u);
}

TEST_F(DosFind, AnEntryThatCannotBeLookedAtIsLeftOutAndAFailedCloseChangesNothing)
{
    for (const char *name : {"a.c", "b.c", "c.c"})
        put_file(name, "");
    dos_fail_nth(DosCall::FSTATAT, 2);  // the second matching entry in directory order
    std::vector<Found> found = search("*.C", 0xFF);
    EXPECT_EQ(dos_faults_fired(DosCall::FSTATAT), 1);
    // Only the count is checked, since directory order is not fixed and any of the three files may
    // be the one left out.
    EXPECT_EQ(found.size(), 2u);

    dos_fail_nth(DosCall::CLOSEDIR, 1);
    EXPECT_EQ(names(search("*.C", 0xFF)), (std::vector<std::string>{"a.c", "b.c", "c.c"}));
    EXPECT_EQ(dos_faults_fired(DosCall::CLOSEDIR), 1);
}

}  // namespace
