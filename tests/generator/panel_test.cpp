// The backdrop and the make information panel: layout and attributes, the
// JUST A MOMENT pop-up, editing the settings, SELECT ONE with TRY AGAIN, Esc
// and QUIT.
#include "generator/panel.h"

#include <cstdlib>
#include <string>

#include "gen_fixture.h"

namespace {

using ::testing::ExitedWithCode;

using Panel = GenDir;
using PanelDeathTest = GenDir;

std::string rep(int n, char c) { return std::string(static_cast<std::size_t>(n), c); }

std::string pad(const std::string &text, int width)
{
    return text + rep(width - static_cast<int>(text.size()), ' ');
}

// The panel's screen rows with the settings' values in their fields.
std::vector<std::string> panel_rows(const MakeSettings &s)
{
    std::vector<std::string> rows(25, rep(80, ' '));
    rows[4] = pad("  \xC9" + rep(20, '\xCD') + " MAKE INFORMATION PANEL " + rep(27, '\xCD') + "\xBB", 80);
    const std::pair<const char *, const char *> fields[] = {
        {"EXE OPTIONS:", s.exe_options},
        {"OBJ OPTIONS:", s.obj_options},
        {"LINK COMMAND PREFIX:", s.link_prefix},
        {"LINK COMMAND SUFFIX:", s.link_suffix},
        {"LIBRARIAN NAME:", s.librarian_name},
        {"PROJECT LIBRARY", s.project_library},
        {"LIBRARIAN COMMAND PREFIX:", s.librarian_prefix},
        {"LIBRARIAN COMMAND SUFFIX:", s.librarian_suffix},
    };
    for (int i = 0; i < 8; ++i)
        rows[5 + i] = pad(pad(std::string("  \xBA ") + fields[i].first, 34) + pad(fields[i].second, 40) + "\xBA", 80);
    rows[13] = pad("  \xC8" + rep(71, '\xCD') + "\xBC", 80);
    rows[15] = pad("   In order to customize your make file, BRAXOL needs to have several", 80);
    rows[16] = pad("   elements of information.  Please modify the default values as", 80);
    rows[17] = pad("   appropriate.  Hit <ESC> at any point to jump out.", 80);
    return rows;
}

// The first shot that shows the panel's form without SELECT ONE, from index on.
std::size_t next_form_shot(std::size_t from)
{
    for (std::size_t i = from; i < tap.shots.size(); ++i)
        if (tap.shots[i].rows[4].find("MAKE INFORMATION PANEL") != std::string::npos &&
            tap.shots[i].rows[16].find("SELECT ONE") == std::string::npos)
            return i;
    return tap.shots.size();
}

bool select_one_up(const Shot &s) { return s.rows[16].find("SELECT ONE") != std::string::npos; }

TEST_F(Panel, BackdropFillsTheScreen)
{
    gen_backdrop();
    EXPECT_EQ(headless_row(0), rep(25, ' ') + pad("BRAXOL:  MAKE FILE GENERATOR", 55));
    EXPECT_EQ(headless_attrs(0), rep(80, '\x31'));
    for (int r = 1; r < 25; ++r) {
        EXPECT_EQ(headless_row(r), rep(80, '\xB0')) << r;
        EXPECT_EQ(headless_attrs(r), rep(80, '\x13')) << r;
    }
    EXPECT_EQ(saved_depth, 0);
}

TEST_F(Panel, LayoutAttributesAndThePopUpWhilePainting)
{
    keys(ACCEPT_PANEL);
    gen_option_panel(&run_state.settings);
    ASSERT_EQ(tap.shots.size(), 2u);
    const Shot &form = tap.shots[0];
    EXPECT_EQ(form.rows, panel_rows(default_settings));

    // Labels and frame in 0x1F, the current field in 0x70, the others in 0x1F,
    // and the image's filler row 24 in 0x17.
    EXPECT_EQ(form.attrs[4].substr(2, 73), rep(73, '\x1F'));
    EXPECT_EQ(form.attrs[5].substr(2, 32), rep(32, '\x1F'));
    EXPECT_EQ(form.attrs[5].substr(34, 40), rep(40, '\x70'));
    for (int r = 6; r <= 12; ++r)
        EXPECT_EQ(form.attrs[r].substr(34, 41), rep(41, '\x1F')) << r;
    EXPECT_EQ(form.attrs[15].substr(3, 68), rep(68, '\x1F'));
    EXPECT_EQ(form.attrs[24], rep(80, '\x17'));
    // " JUST A MOMENT " came and went before the form was shown.
    EXPECT_TRUE(was_written(" JUST A MOMENT "));
    EXPECT_TRUE(select_one_up(tap.shots[1]));
    EXPECT_EQ(saved_depth, 0);
}

TEST_F(Panel, SelectOneLayout)
{
    keys(ACCEPT_PANEL);
    gen_option_panel(&run_state.settings);
    const Shot &menu = tap.shots.at(1);
    // Viewport 30 x 3 at (18, 26) under the title; the frame spans columns 23 to 56.
    EXPECT_EQ(menu.rows[15].substr(23, 34), "\xDA" + rep(32, '\xC4') + "\xB7");
    EXPECT_EQ(menu.rows[16].substr(23, 34), "\xB3" + pad("SELECT ONE", 32) + "\xBA");
    EXPECT_EQ(menu.rows[17].substr(23, 34), "\xC3" + rep(32, '\xC4') + "\xB6");
    EXPECT_EQ(menu.rows[18].substr(23, 34), "\xB3 \xB3" + pad("  ACCEPT THIS  ", 30) + "\xBA");
    EXPECT_EQ(menu.rows[19].substr(23, 34), "\xB3 \xB3" + pad("  TRY AGAIN    ", 30) + "\xBA");
    EXPECT_EQ(menu.rows[20].substr(23, 34), "\xB3 \xB3" + pad("  QUIT BRAXOL  ", 30) + "\xBA");
    EXPECT_EQ(menu.rows[21].substr(23, 34), "\xD4" + rep(32, '\xCD') + "\xBC");
    EXPECT_EQ(menu.attrs[18].substr(27, 14), rep(14, '\x74')) << "the highlight";
    EXPECT_EQ(menu.attrs[19].substr(27, 14), rep(14, '\x47'));
}

TEST_F(Panel, EditsReachTheSettingsAndTheMakefile)
{
    put_file("a.c", "");
    // LIBRARIAN NAME "LIB " becomes "ar"; OBJ OPTIONS is emptied; typing at
    // the end of the full LIBRARIAN COMMAND PREFIX keeps it at 40 characters.
    Keys form = {KEY_DOWN};
    for (int i = 0; i < 25; ++i)
        form.push_back(KEY_DEL);
    form = form + Keys{KEY_DOWN, KEY_DOWN, KEY_DOWN, 'a', 'r', KEY_DEL, KEY_DEL};
    form = form + Keys{KEY_DOWN, KEY_DOWN, KEY_END, 'X', 'Y', 'Z', KEY_ESC, KEY_ENTER};
    keys(form + AS_LIBRARY + FINISH);
    gen_run();
    EXPECT_STREQ(run_state.settings.librarian_name, "ar");
    EXPECT_STREQ(run_state.settings.obj_options, "");
    EXPECT_STREQ(run_state.settings.librarian_prefix, "$(LIBRARIAN_NAME)  $(PROJECT_LIBRARY) -Z");
    std::string text = file_bytes("TMP1.$$$");
    EXPECT_NE(text.find("\r\nLIBRARIAN_NAME   = ar\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\r\nOBJ_OPTIONS      = \r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\r\nLIBRARIAN_PREFIX = $(LIBRARIAN_NAME)  $(PROJECT_LIBRARY) -Z\r\n"), std::string::npos);
    EXPECT_NE(text.find("\t$(LIBRARIAN_NAME)  $(PROJECT_LIBRARY) -Z A ,,;\r\n"), std::string::npos) << text;
    EXPECT_STREQ(run_state.settings.exe_options, default_settings.exe_options);
}

TEST_F(Panel, TryAgainAndEscapeOnSelectOneKeepTheEdits)
{
    keys({'X', KEY_ESC, KEY_DOWN, KEY_ENTER,  // edit, TRY AGAIN
          KEY_DOWN, 'Y', KEY_ESC, KEY_ESC,    // edit again, Esc on SELECT ONE
          KEY_ESC, KEY_ENTER});               // leave the form unchanged, ACCEPT THIS
    gen_option_panel(&run_state.settings);

    MakeSettings once = default_settings;
    once.exe_options[0] = 'X';
    MakeSettings twice = once;
    twice.obj_options[0] = 'Y';
    std::size_t second = next_form_shot(2);
    ASSERT_LT(second, tap.shots.size());
    EXPECT_EQ(tap.shots[second].rows, panel_rows(once)) << "the form shows the stored values, not the defaults";
    std::size_t third = next_form_shot(second + 4);
    ASSERT_LT(third, tap.shots.size());
    EXPECT_EQ(tap.shots[third].rows, panel_rows(twice));
    EXPECT_EQ(std::string(run_state.settings.exe_options), once.exe_options);
    EXPECT_EQ(std::string(run_state.settings.obj_options), twice.obj_options);
    EXPECT_EQ(headless_keys_left(), 0);
}

TEST_F(Panel, EnterOnTheLastFieldEndsTheForm)
{
    keys({KEY_END});  // in the first field: the cursor to the value's end
    for (int i = 0; i < 7; ++i)
        keys({KEY_ENTER});
    keys({KEY_ENTER, KEY_ENTER});  // the form ends; ACCEPT THIS
    gen_option_panel(&run_state.settings);
    ASSERT_GE(tap.shots.size(), 2u);
    EXPECT_FALSE(select_one_up(tap.shots[tap.shots.size() - 2]));
    EXPECT_TRUE(select_one_up(tap.shots.back()));
}

TEST_F(PanelDeathTest, QuitEndsWithStatus0BeforeAnyFileIsCreatedAndLeavesTheBackdrop)
{
    put_file("a.c", "");
    keys({'X', KEY_ESC, KEY_END, KEY_ENTER});
    EXPECT_EXIT(
        {
            std::atexit([] {
                std::fprintf(stderr, "[%s][%s]", trimmed(headless_row(0)).c_str(), headless_row(12).c_str());
            });
            gen_run();
        },
        ExitedWithCode(0), "^\\[                         BRAXOL:  MAKE FILE GENERATOR\\]\\[\xB0{80}\\]$");
    EXPECT_FALSE(exists("TMP1.$$$"));
}

}  // namespace
