// Which terminals get DECSCUSR without an Ss entry, and whose line-drawing
// arrows are trusted.
#include <gtest/gtest.h>

#include "platform/terminal/term_quirks.h"

namespace {

TEST(Quirks, CursorShapeWay)
{
    using W = TermShapeWay;
    const char *tmux = "/tmp/tmux-0/default,4242,0";
    const struct {
        const char *term;
        const char *tmux_env;
        bool has_ss;
        W way;
    } cases[] = {
        {"xterm-256color", nullptr, true, W::TERMINFO},
        {"tmux-256color", tmux, true, W::TERMINFO},
        {"screen-256color", tmux, false, W::DECSCUSR},  // tmux, whatever TERM says
        {"screen", tmux, false, W::DECSCUSR},
        {"vt100", tmux, false, W::DECSCUSR},
        {"rxvt-unicode", nullptr, false, W::DECSCUSR},
        {"rxvt-unicode-256color", nullptr, false, W::DECSCUSR},
        {"xterm", nullptr, false, W::DECSCUSR},
        {"xterm-16color", nullptr, false, W::DECSCUSR},
        {"screen", nullptr, false, W::NONE},  // GNU screen drops the sequence
        {"screen-256color", "", false, W::NONE},
        {"rxvt", nullptr, false, W::NONE},
        {"xtermish", nullptr, false, W::NONE},
        {"linux", nullptr, false, W::NONE},
        {"vt220", nullptr, false, W::NONE},
        {nullptr, nullptr, false, W::NONE},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << (c.term ? c.term : "(unset)")
                                        << " TMUX=" << (c.tmux_env ? c.tmux_env : "-"));
        EXPECT_EQ(term_quirks_shape_way(c.term, c.tmux_env, c.has_ss), c.way);
    }
}

TEST(Quirks, LineDrawingArrows)
{
    const struct {
        const char *term;
        bool arrows;
    } cases[] = {
        {"linux", true},           {"linux-16color", true},    {"rxvt-unicode-256color", true},
        {"screen", false},         {"screen-256color", false}, {"tmux-256color", false},
        {"xterm-256color", false}, {"vt100", false},           {"linuxish", false},
        {nullptr, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.term ? c.term : "(unset)");
        EXPECT_EQ(term_quirks_acs_arrows(c.term), c.arrows);
    }
}

}  // namespace
