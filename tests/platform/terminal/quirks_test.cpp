// Which terminals get DECSCUSR without an Ss entry, and whose line-drawing
// arrows are trusted.
#include <gtest/gtest.h>

#include "platform/terminal/term_quirks.h"

namespace {

// Runs tables of terminal names and multiplexer strings through the quirk lookups and compares the
// answers. Name, TMUX and STY are passed in as arguments, so the cases never touch the real
// environment. The first test asks two questions of each row: how the cursor shape is set, and
// which sequence puts it back. The second asks whether the arrows of the line-drawing set can be
// used, which depends on the name alone.
TEST(Quirks, CursorShapeWayAndReset)
{
    using W = TermShapeWay;
    const char *tmux = "/tmp/tmux-0/default,4242,0";
    const char *sty = "4242.pts-0.host";
    const char *steady = "\x1b[2 q";
    const char *own = "\x1b[0 q";
    const struct {
        const char *term;
        TermMultiplexer multiplexer;
        bool has_ss;
        W way;
        const char *reset;  // where the entry has no Se
    } cases[] = {
        {"xterm-256color", {nullptr, nullptr}, true, W::TERMINFO, steady},
        {"tmux-256color", {tmux, nullptr}, true, W::TERMINFO, own},
        {"screen-256color", {tmux, nullptr}, false, W::DECSCUSR, own},  // tmux, whatever TERM says
        {"screen", {tmux, nullptr}, false, W::DECSCUSR, own},
        {"vt100", {tmux, nullptr}, false, W::DECSCUSR, own},
        {"screen", {nullptr, sty}, false, W::DECSCUSR, steady},  // GNU screen passes 0 on to xterm: blinking
        {"screen-256color", {nullptr, sty}, false, W::DECSCUSR, steady},
        {"xterm", {nullptr, sty}, false, W::DECSCUSR, steady},
        {"screen", {tmux, sty}, false, W::DECSCUSR, own},  // tmux answers 0 itself
        {"rxvt-unicode", {nullptr, nullptr}, false, W::DECSCUSR, steady},
        {"rxvt-unicode-256color", {nullptr, nullptr}, false, W::DECSCUSR, steady},
        {"xterm", {nullptr, nullptr}, false, W::DECSCUSR, steady},
        {"xterm-16color", {nullptr, nullptr}, false, W::DECSCUSR, steady},
        {"screen", {nullptr, nullptr}, false, W::NONE, own},  // outside a multiplexer: not known
        {"screen-256color", {"", ""}, false, W::NONE, own},
        {"rxvt", {nullptr, nullptr}, false, W::NONE, own},
        {"xtermish", {nullptr, nullptr}, false, W::NONE, own},
        {"linux", {nullptr, nullptr}, false, W::NONE, own},
        {"vt220", {nullptr, nullptr}, false, W::NONE, own},
        {nullptr, {nullptr, nullptr}, false, W::NONE, own},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << (c.term ? c.term : "(unset)")
                                        << " TMUX=" << (c.multiplexer.tmux ? c.multiplexer.tmux : "-")
                                        << " STY=" << (c.multiplexer.sty ? c.multiplexer.sty : "-"));
        // An Ss entry settles it: with has_ss true the way is TERMINFO, even inside tmux. Without
        // one, a non-empty TMUX or STY is enough for DECSCUSR, so "screen" gets it there but not
        // on its own, and empty strings count as unset.
        EXPECT_EQ(term_quirks_shape_way(c.term, c.multiplexer, c.has_ss), c.way);
        // TMUX outranks STY: with both set the reset is "0 q", with STY alone "2 q".
        EXPECT_STREQ(term_quirks_shape_reset(c.term, c.multiplexer), c.reset);
    }
}

TEST(Quirks, LineDrawingArrows)
{
    // A name matches whole or up to a hyphen: "linux-16color" counts as linux, "linuxish" does
    // not.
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
