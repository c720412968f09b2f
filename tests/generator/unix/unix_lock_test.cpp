// One --unix run at a time in a directory: a run holds the directory's lock
// from its start to its end, and one started meanwhile ends at once with
// EXIT_BUSY and its reason, having read, created and changed nothing.
#include <unistd.h>

#include <string>

#include "../gen_fixture.h"
#include "generator/unix/makefile_unix.h"
#include "platform/dos/entry.h"
#include "platform/dos/file.h"

namespace {

class UnixLockDeathTest : public GenDir {
protected:
    void SetUp() override
    {
        format = &gen_unix_format;
        GenDir::SetUp();
    }
};

TEST_F(UnixLockDeathTest, ASecondRunEndsAtOnceAndChangesNothing)
{
    put_file("a.c", "int main(void) { return 0; }\n");
    put_file("Makefile", "all:\n");
    int held = dos_lock_directory();
    ASSERT_GE(held, 0);
    EXPECT_LT(dos_lock_directory(), 0) << "the lock is the directory's, whoever asks";
    keys({KEY_ESC});
    EXPECT_EXIT(gen_run(format), ::testing::ExitedWithCode(EXIT_BUSY),
                "^Another braxol --unix is working in this directory\\. Nothing was changed; run it again once that "
                "one has ended\\.\n$");
    EXPECT_EQ(file_bytes("Makefile"), "all:\n");
    EXPECT_FALSE(exists("Makefile.1"));
    EXPECT_FALSE(exists("compile_commands.json"));

    // Once it is let go, a run takes it and gives it back at its end.
    screen_reset();  // the key the child read is still in this process's script
    dos_close(held);
    keys(ACCEPT_PANEL + answer_keys_from_any(ExeProgram) + Keys(4, KEY_ESC));
    gen_run(format);
    EXPECT_TRUE(exists("Makefile.1"));
    int again = dos_lock_directory();
    EXPECT_GE(again, 0) << "the run gave the lock back";
    dos_close(again);
}

}  // namespace
