// What the user saw while the sources were read: the presents the headless
// front end recorded, taken at the moment each source is opened, in both
// formats. The "Scanning" pop-up must be on the terminal whole, its frame and
// its text, before its file is read (for the Unix scan, the pop-up as it
// stands then).
#include <fcntl.h>

#include <map>
#include <string>
#include <vector>

#include "gen_fixture.h"
#include "generator/unix/makefile_unix.h"
#include "platform/dos/ops.h"

namespace {

// The last present made before each source was opened, by the name opened,
// and the screen the machine held then.
struct AtOpen {
    HeadlessFrame shown;
    std::vector<std::string> held;
};
std::map<std::string, AtOpen> at_open;
DosOps watching;

int watch_open(const char *name, int flags, mode_t mode)
{
    std::string n = name;
    bool source = n.size() > 2 && (n.ends_with(".c") || n.ends_with(".h") || n.ends_with(".C") || n.ends_with(".H"));
    if (source && !at_open.contains(n) && !headless_presents().empty())
        at_open[n] = {headless_presents().back(), headless_screen()};
    return dos_system_ops.open(name, flags, mode);
}

struct Case {
    const MakeFormat *format;
    std::vector<std::string> files;  // as laid down, and opened
    std::vector<std::string> shown;  // each file's name in its pop-up
};

class ScanShown : public GenDir, public ::testing::WithParamInterface<Case> {
protected:
    void SetUp() override
    {
        format = GetParam().format;
        GenDir::SetUp();
        at_open.clear();
        watching = dos_system_ops;
        watching.open = watch_open;
        dos_install(&watching);
    }
    void TearDown() override
    {
        dos_install(nullptr);
        GenDir::TearDown();
    }
};

TEST_P(ScanShown, PopUpReachesTheTerminalWholeBeforeItsFileIsRead)
{
    const Case &c = GetParam();
    for (const std::string &f : c.files)
        put_file(f, "int x;\r\n");
    Keys script = ACCEPT_PANEL;
    for (std::size_t i = 0; i < c.files.size(); ++i)
        script = script + AS_IGNORED;
    keys(script + FINISH);
    gen_run(c.format);

    for (std::size_t i = 0; i < c.files.size(); ++i) {
        SCOPED_TRACE(c.files[i]);
        ASSERT_TRUE(at_open.contains(c.files[i])) << "never opened after a present";
        const AtOpen &seen = at_open[c.files[i]];
        Shot shot{seen.shown.rows, seen.shown.attrs, 0};
        EXPECT_EQ(popup_text(shot, GEN_MESSAGE_ATTR), "Scanning " + c.shown[i]);
        EXPECT_TRUE(seen.shown.rows == seen.held) << "the terminal lags what the program drew";
        // The full frame: the pop-up's corners in the shadow frame set.
        std::string all;
        for (const std::string &row : seen.shown.rows)
            all += row;
        EXPECT_NE(all.find('\xDA'), std::string::npos);
        EXPECT_NE(all.find('\xBC'), std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(BothFormats, ScanShown,
                         ::testing::Values(Case{&gen_dos_format, {"a.c", "b.h"}, {"A.C", "B.H"}},
                                           // One pop-up for the Unix scan, whose text changes at most
                                           // every tenth of a second: b.h comes sooner.
                                           Case{&gen_unix_format, {"a.c", "b.h"}, {"a.c (1 of 2)", "a.c (1 of 2)"}}),
                         [](const ::testing::TestParamInfo<Case> &param) {
                             return param.index == 0 ? std::string("dos") : std::string("unix");
                         });

}  // namespace
