// Sources that change between the directory search and their scan, as
// another process can make them do while the scan's pop-ups are up.
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "../gen_fixture.h"
#include "generator/dir_search.h"
#include "generator/dos/include_scan.h"

namespace {

using GenRaceDeathTest = GenDir;
using GenRace = GenDir;

TEST_F(GenRaceDeathTest, ASourceRemovedOrMadeADirectoryEndsWithOpenError)
{
    struct Case {
        const char *what;
        void (*change)();
    } cases[] = {
        {"removed", [] { ASSERT_EQ(unlink("a.c"), 0); }},
        {"made a directory",
         [] {
             ASSERT_EQ(unlink("a.c"), 0);
             ASSERT_EQ(mkdir("a.c", 0755), 0);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        put_file("a.c", "int a;\r\n");
        keys({KEY_ESC});
        EXPECT_EXIT(
            {
                run_state.inventory = gen_build_inventory(format);
                c.change();
                gen_scan_file(run_state.inventory);
            },
            testing::ExitedWithCode(EXIT_SOURCE_OPEN), "^OPEN ERROR on A\\.C\n$");
        rmdir("a.c");
        unlink("a.c");
    }
}

// A source that grows past the largest size taken is scanned up to the
// buffer's size, never past it: an include beyond is not seen.
TEST_F(GenRace, ASourceGrownPastTheLimitIsScannedOnlyToTheBuffersSize)
{
    put_file("a.c", "#include \"first.h\"\r\n");
    run_state.inventory = gen_build_inventory(format);
    std::string grown = "#include \"first.h\"\r\n";
    grown += std::string(MAX_SOURCE_SIZE - grown.size(), 'x');  // exactly the largest size
    grown += "\r\n#include \"beyond.h\"\r\n";
    put_file("a.c", grown);

    gen_scan_file(run_state.inventory);
    EXPECT_EQ(names(run_state.inventory->quoted_includes), "FIRST.H");
    EXPECT_EQ(run_state.scan_buffer[MAX_SOURCE_SIZE - 1], 'x');
    EXPECT_EQ(run_state.scan_buffer[SCAN_BUFFER_SIZE - 1], 0);
}

}  // namespace
