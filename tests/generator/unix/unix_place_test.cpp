// How a rerun puts the new makefile in place: the old one keeps its name
// until the new one takes it in one rename, with the old one also under
// Makefile.old by then; and the new one has the old one's permission bits.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "../gen_fixture.h"
#include "generator/unix/makefile_unix.h"
#include "platform/dos/ops.h"

namespace {

class UnixPlace : public GenDir {
protected:
    void SetUp() override
    {
        format = &gen_unix_format;
        GenDir::SetUp();
        put_file("a.c", "int main(void) { return 0; }\n");
        keys(ACCEPT_PANEL + Keys(1, KEY_ENTER) + FINISH);
        gen_run(format);
        gen_reset_state(format);
        screen_reset();
        first = file_bytes("Makefile");
        put_file("b.c", "int b(void) { return 1; }\n");  // the rerun's makefile differs
    }
    // A rerun: at most two questions, whose extra Enter the final message
    // passes over.
    void rerun()
    {
        keys(ACCEPT_PANEL + Keys(2, KEY_ENTER) + FINISH);
        gen_run(format);
    }
    std::string first;
};

// Each entry call that changes names, with whether Makefile was there
// before and after it.
int g_calls = 0;
int g_without = 0;
DosOps g_watch;
void look()
{
    struct stat st;
    if (lstat("Makefile", &st) != 0 || st.st_size == 0)
        ++g_without;
}
int watch_rename(const char *from, const char *to, unsigned flags)
{
    look();
    int rc = dos_system_ops.rename(from, to, flags);
    look();
    ++g_calls;
    return rc;
}
int watch_link(const char *from, const char *to)
{
    look();
    int rc = dos_system_ops.link(from, to);
    look();
    ++g_calls;
    return rc;
}
int watch_unlink(const char *name)
{
    look();
    int rc = dos_system_ops.unlink(name);
    look();
    ++g_calls;
    return rc;
}

TEST_F(UnixPlace, TheNameNeverStandsEmpty)
{
    g_watch = dos_system_ops;
    g_watch.rename = watch_rename;
    g_watch.link = watch_link;
    g_watch.unlink = watch_unlink;
    g_calls = g_without = 0;
    dos_install(&g_watch);
    rerun();
    dos_install(nullptr);
    EXPECT_GT(g_calls, 0);
    EXPECT_EQ(g_without, 0) << "a moment without a whole Makefile";
    EXPECT_EQ(file_bytes("Makefile.old"), first);
    EXPECT_NE(file_bytes("Makefile").find("\nb.o: b.c"), std::string::npos);
}

TEST_F(UnixPlace, TheNewMakefileKeepsTheOldOnesPermissionBits)
{
    ASSERT_EQ(chmod("Makefile", 0444), 0);
    rerun();
    struct stat st;
    ASSERT_EQ(stat("Makefile", &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0444u);
    EXPECT_NE(file_bytes("Makefile").find("\nb.o: b.c"), std::string::npos);
    EXPECT_EQ(file_bytes("Makefile.old"), first);
}

}  // namespace

namespace {

// A directory where no file can be made: every exclusive creation refused,
// as the kernel refuses it without write permission.
int refuse_create(const char *name, int flags, mode_t mode)
{
    if ((flags & O_CREAT) != 0) {
        errno = EACCES;
        return -1;
    }
    return dos_system_ops.open(name, flags, mode);
}

using UnixPlaceDeathTest = UnixPlace;

TEST_F(UnixPlaceDeathTest, ADirectoryWhereNoFileCanBeMadeSaysSo)
{
    static DosOps refusing = dos_system_ops;
    refusing.open = refuse_create;
    keys(ACCEPT_PANEL + Keys(2, KEY_ENTER) + Keys(4, KEY_ESC));
    EXPECT_EXIT(
        {
            dos_install(&refusing);
            gen_run(format);
        },
        ::testing::ExitedWithCode(EXIT_ABORTED),
        "^OPEN ERROR: no file can be made in this directory \\(Permission denied\\)\nAbnormal program termination\n$");
    EXPECT_EQ(file_bytes("Makefile"), first);
}

}  // namespace
