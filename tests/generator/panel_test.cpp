// The backdrop and the make information panel: layout and attributes, the
// JUST A MOMENT pop-up, editing the settings, SELECT ONE with TRY AGAIN, Esc
// and QUIT.
#include "generator/panel.h"

#include <cstdlib>
#include <string>

#include "gen_fixture.h"
#include "generator/unix/makefile_unix.h"
#include "testlib/screen_picture.h"

namespace {

using ::testing::ExitedWithCode;

using Panel = GenDir;
using PanelDeathTest = GenDir;

// The panel as it first appears, with the default settings; rows 18 to 24
// are blank.
const std::vector<std::string> PANEL = {
    "",
    "",
    "",
    "",
    "  ╔════════════════════ MAKE INFORMATION PANEL ═══════════════════════════╗",
    "  ║ EXE OPTIONS:                  -ml -f -N -G -w                         ║",
    "  ║ OBJ OPTIONS:                  -c -ml  -f -N -G -w                     ║",
    "  ║ LINK COMMAND PREFIX:          LINK /NOI /B /I D:C0L.OBJ               ║",
    "  ║ LINK COMMAND SUFFIX:          D:SCRN D:EMU D:MATHL D:CL               ║",
    "  ║ LIBRARIAN NAME:               LIB                                     ║",
    "  ║ PROJECT LIBRARY               PROJLIB.LIB                             ║",
    "  ║ LIBRARIAN COMMAND PREFIX:     $(LIBRARIAN_NAME)  $(PROJECT_LIBRARY) -+║",
    "  ║ LIBRARIAN COMMAND SUFFIX:     ,,;                                     ║",
    "  ╚═══════════════════════════════════════════════════════════════════════╝",
    "",
    "   In order to customize your make file, BRAXOL needs to have several",
    "   elements of information.  Please modify the default values as",
    "   appropriate.  Hit <ESC> at any point to jump out.",
};

// The first shot that shows the panel's form without SELECT ONE, from index on.
std::size_t next_form_shot(std::size_t from)
{
    // SELECT ONE covers only rows 15 to 21, so the panel's title on row 4 stays visible beneath it
    // and row 16 has to be checked as well. With no match the result is the number of shots, which
    // callers must test before they use it as an index.
    for (std::size_t i = from; i < tap.shots.size(); ++i)
        if (tap.shots[i].rows[4].find("MAKE INFORMATION PANEL") != std::string::npos &&
            tap.shots[i].rows[16].find("SELECT ONE") == std::string::npos)
            return i;
    return tap.shots.size();
}

// Row 16 is the title line of the menu's box, whose top border is on row 15.
bool select_one_up(const Shot &s) { return s.rows[16].find("SELECT ONE") != std::string::npos; }

// Attributes of the backdrop: the title row, and the rest.
const AttrLegend BACKDROP_ATTRS = {{'T', 0x31}, {' ', 0x13}};

TEST_F(Panel, BackdropFillsTheScreen)
{
    // The title has row 0 to itself, and the shading fills the 24 rows below it.
    gen_backdrop();
    EXPECT_SCREEN("                         BRAXOL:  MAKE FILE GENERATOR",
                  "░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░",
                  "░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░",
                  "░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░",
                  "░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░",
                  "░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░",
                  "░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░",
                  "░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░",
                  "░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░",
                  "░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░",
                  "░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░",
                  "░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░",
                  "░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░",
                  "░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░",
                  "░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░",
                  "░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░",
                  "░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░",
                  "░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░",
                  "░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░",
                  "░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░",
                  "░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░",
                  "░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░",
                  "░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░",
                  "░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░",
                  "░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░");
    EXPECT_ATTRS_OF(take_shot().attrs, BACKDROP_ATTRS,
                    "TTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTT");
    // The backdrop is drawn for good, so it must leave no saved screen waiting to be restored.
    EXPECT_EQ(saved_depth, 0);
}

// Attributes of the panel: the frame, labels and texts; the current field;
// the image's own blanks; the top row, outside the image.
const AttrLegend PANEL_ATTRS = {{'F', 0x1F}, {'#', 0x70}, {' ', 0x17}, {'.', 0x07}};

TEST_F(Panel, LayoutAttributesAndThePopUpWhilePainting)
{
    // The keys are queued first because the panel reads them while it runs. Esc leaves the form
    // and Enter takes the first item of SELECT ONE, which makes two key reads and so two shots.
    keys(ACCEPT_PANEL);
    gen_option_panel(&run_state.settings, PANEL_SLOTS);
    ASSERT_EQ(tap.shots.size(), 2u);
    const Shot &form = tap.shots[0];
    EXPECT_SCREEN_OF(form.rows, PANEL);
    // Only the first field is current when the form opens: its 40 slots, columns 34 to 73 of row
    // 5, have the field attribute, while the other seven look like their labels.
    EXPECT_ATTRS_OF(form.attrs, PANEL_ATTRS,
                    "................................................................................", "", "", "",
                    "  FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF",
                    "  FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF########################################FFFFFF",
                    "  FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF",
                    "  FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF",
                    "  FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF",
                    "  FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF",
                    "  FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF",
                    "  FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF",
                    "  FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF",
                    "  FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF", "",
                    "   FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF",
                    "   FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF",
                    "   FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF");
    // " JUST A MOMENT " came and went before the form was shown.
    EXPECT_TRUE(was_written(" JUST A MOMENT "));
    // The second shot was taken when Enter was read, with the menu already up.
    EXPECT_TRUE(select_one_up(tap.shots[1]));
    EXPECT_EQ(saved_depth, 0);
}

TEST_F(Panel, SelectOneLayout)
{
    keys(ACCEPT_PANEL);
    gen_option_panel(&run_state.settings, PANEL_SLOTS);
    // Shot 0 is the form and shot 1 the menu; at() throws if the menu never came up, where plain
    // indexing would read past the end.
    const Shot &menu = tap.shots.at(1);
    // Viewport 30 x 3 at (18, 26) under the title, over the panel.
    std::vector<std::string> expected = PANEL;
    // The box is 34 columns by 7 rows from (15, 23), so it hides the middle of the three lines of
    // instructions, and the rest of the panel must show through unchanged around it.
    picture_overlay(expected, 15, 23,
                    {
                        "┌────────────────────────────────╖",
                        "│SELECT ONE                      ║",
                        "├────────────────────────────────╢",
                        "│ │  ACCEPT THIS                 ║",
                        "│ │  TRY AGAIN                   ║",
                        "│ │  QUIT BRAXOL                 ║",
                        "╘════════════════════════════════╝",
                    });
    EXPECT_SCREEN_OF(menu.rows, expected);
    // The highlight begins one blank before the item's text, which starts in column 28. The item
    // below has the same two colours swapped, 0x47 for 0x74.
    EXPECT_EQ(menu.attrs[18].substr(27, 14), std::string(14, '\x74')) << "the highlight";
    EXPECT_EQ(menu.attrs[19].substr(27, 14), std::string(14, '\x47'));
}

TEST_F(Panel, EditsReachTheSettingsAndTheMakefile)
{
    put_file("a.c", "");
    // LIBRARIAN NAME "LIB " becomes "ar"; OBJ OPTIONS is emptied; typing at
    // the end of the full LIBRARIAN COMMAND PREFIX keeps it at 40 characters.
    Keys form = {KEY_DOWN};
    // The default has 19 characters, so 25 deletions empty the field and the spare ones must do no
    // harm.
    for (int i = 0; i < 25; ++i)
        form.push_back(KEY_DEL);
    // Three steps down lead from OBJ OPTIONS to LIBRARIAN NAME. Typing overwrites: a and r replace
    // L and I, and the two deletions remove the B and the trailing blank.
    form = form + Keys{KEY_DOWN, KEY_DOWN, KEY_DOWN, 'a', 'r', KEY_DEL, KEY_DEL};
    // Two more steps reach the command prefix. It is full, so after End each letter lands on the
    // last character in turn: the plus sign becomes X, then Y, then Z. Esc leaves the form and
    // Enter accepts the settings.
    form = form + Keys{KEY_DOWN, KEY_DOWN, KEY_END, 'X', 'Y', 'Z', KEY_ESC, KEY_ENTER};
    // After the panel, one answer is needed for a.c, the only source, and then the two keys that
    // close the final screens.
    keys(form + AS_LIBRARY + FINISH);
    gen_run(format);
    EXPECT_STREQ(run_state.settings.librarian_name, "ar");
    EXPECT_STREQ(run_state.settings.obj_options, "");
    EXPECT_STREQ(run_state.settings.librarian_prefix, "$(LIBRARIAN_NAME)  $(PROJECT_LIBRARY) -Z");
    std::string text = file_bytes("TMP1.$$$");
    // The line break in front pins the setting to the start of a line, so the same text inside a
    // rule would not match.
    EXPECT_NE(text.find("\r\nLIBRARIAN_NAME   = ar\r\n"), std::string::npos) << text;
    // An emptied setting keeps its line in the makefile, with nothing after the equals sign and
    // its blank.
    EXPECT_NE(text.find("\r\nOBJ_OPTIONS      = \r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\r\nLIBRARIAN_PREFIX = $(LIBRARIAN_NAME)  $(PROJECT_LIBRARY) -Z\r\n"), std::string::npos);
    // The rule holds the edited prefix written out, followed by the module's name without its
    // extension and the suffix, so the edit must reach the rules as well as the header.
    EXPECT_NE(text.find("\t$(LIBRARIAN_NAME)  $(PROJECT_LIBRARY) -Z A ,,;\r\n"), std::string::npos) << text;
    // The first field was only passed through, which must leave its value alone.
    EXPECT_STREQ(run_state.settings.exe_options, dos_default_settings.exe_options);
}

TEST_F(Panel, TryAgainAndEscapeOnSelectOneKeepTheEdits)
{
    // Each key makes one shot, numbered from 0: the form at 0 and 1, the menu at 2 and 3, the form
    // at 4 to 6, the menu at 7, the form at 8 and the menu at 9.
    keys({'X', KEY_ESC, KEY_DOWN, KEY_ENTER,  // edit, TRY AGAIN
          KEY_DOWN, 'Y', KEY_ESC, KEY_ESC,    // edit again, Esc on SELECT ONE
          KEY_ESC, KEY_ENTER});               // leave the form unchanged, ACCEPT THIS
    gen_option_panel(&run_state.settings, PANEL_SLOTS);

    // Typing replaces the character under the cursor, so X and Y each take the place of the first
    // dash in their field and the length stays the same.
    MakeSettings once = dos_default_settings;
    once.exe_options[0] = 'X';
    MakeSettings twice = once;
    twice.obj_options[0] = 'Y';
    std::vector<std::string> once_shown = PANEL;
    picture_overlay(once_shown, 5, 34, {"X"});
    std::vector<std::string> twice_shown = once_shown;
    picture_overlay(twice_shown, 6, 34, {"Y"});
    // Searching from 2 skips the first showing of the form and stops at shot 4, before anything is
    // typed in the second one.
    std::size_t second = next_form_shot(2);
    ASSERT_LT(second, tap.shots.size());
    EXPECT_SCREEN_OF(tap.shots[second].rows, once_shown) << "the form shows the stored values, not the defaults";
    // Four shots after the second form comes shot 8, the form as it returns after Esc on the menu.
    // Searching from any of the three shots before the menu would find the second form again.
    std::size_t third = next_form_shot(second + 4);
    ASSERT_LT(third, tap.shots.size());
    EXPECT_SCREEN_OF(tap.shots[third].rows, twice_shown);
    EXPECT_EQ(std::string(run_state.settings.exe_options), once.exe_options);
    EXPECT_EQ(std::string(run_state.settings.obj_options), twice.obj_options);
    // An empty queue shows that Esc on SELECT ONE went back to the form: had it accepted or quit,
    // the last two keys would be left over.
    EXPECT_EQ(headless_keys_left(), 0);
}

TEST_F(Panel, EnterOnTheLastFieldEndsTheForm)
{
    // The panel has eight fields, so seven Enters lead from the first to the last, the eighth ends
    // the form and the ninth accepts.
    keys({KEY_END});  // in the first field: the cursor to the value's end
    for (int i = 0; i < 7; ++i)
        keys({KEY_ENTER});
    keys({KEY_ENTER, KEY_ENTER});  // the form ends; ACCEPT THIS
    gen_option_panel(&run_state.settings, PANEL_SLOTS);
    ASSERT_GE(tap.shots.size(), 2u);
    // The last shot but one is the eighth Enter, still read by the form; the menu must come up
    // only after it.
    EXPECT_FALSE(select_one_up(tap.shots[tap.shots.size() - 2]));
    EXPECT_TRUE(select_one_up(tap.shots.back()));
}

// The Unix panel takes real flags: 255 characters typed into a field reach
// the setting whole, the cursor stays in the field's 40 slots, which scroll
// under it, and the 256th key sounds a tone and changes nothing.
TEST_F(Panel, UnixFieldsTakeTwoHundredFiftyFiveCharactersAndRefuseTheNext)
{
    // The driver table takes plain functions, which cannot capture, so the counts are static. They
    // outlive the test and are cleared here in case it runs again in the same process.
    static int tones;
    static std::vector<std::pair<std::int16_t, std::int16_t>> cursors;  // at each key read
    tones = 0;
    cursors.clear();
    tap.table.drv_tone = [](std::uint16_t, std::uint16_t) { ++tones; };
    // The driver was started by the fixture's setup, so it is installed again now that the tone
    // entry has changed.
    drv_install(&tap.table);
    // This runs when a key has been read but the panel has not yet acted on it, so entry i is the
    // cursor as key i found it. The position is asked of the headless driver beneath the tap.
    tap.after_read = [](std::uint16_t) {
        std::int16_t r = 0;
        std::int16_t c = 0;
        tap.pc.drv_get_cursor(&r, &c);
        cursors.emplace_back(r, c);
    };
    // The fixture resets the state to the DOS format, so the Unix settings have to be put in by
    // hand.
    run_state.settings = unix_default_settings;
    std::string typed;
    // The letters run through the alphabet again and again, so a lost, doubled or shifted
    // character would change the text.
    for (int i = 0; i < UNIX_SETTING_LENGTH; ++i)
        typed += static_cast<char>('a' + i % 26);
    for (char c : typed)
        keys({static_cast<std::uint16_t>(static_cast<unsigned char>(c))});
    // Z is the 256th character and occurs nowhere in the typed text, so it would be noticed if it
    // got in. Esc and Enter then leave the form and accept.
    keys({'Z', KEY_ESC, KEY_ENTER});
    gen_option_panel(&run_state.settings, UNIX_SETTING_LENGTH);

    EXPECT_EQ(std::string(run_state.settings.exe_options), typed);
    EXPECT_EQ(tones, 1);
    // The 255 letters, the Z and the Esc are the 257 keys read in the form. The Enter after them
    // belongs to the menu, so its cursor is not checked.
    ASSERT_GE(cursors.size(), typed.size() + 2);
    for (std::size_t i = 0; i < typed.size() + 2; ++i) {
        SCOPED_TRACE(testing::Message() << "key " << i);
        // Row 5 from column 34 to column 73 is the first field's 40 slots.
        EXPECT_EQ(cursors[i].first, 5);
        EXPECT_GE(cursors[i].second, 34);
        EXPECT_LE(cursors[i].second, 73);
    }
    // At the Esc: the value's end in view, marked as cut on the left.
    const std::string &row = tap.shots.at(typed.size() + 1).rows[5];
    // The 40 slots hold the mark, the last 38 characters and one blank, where the cursor stands
    // after the end. Shot 256 belongs to the Esc, so this is also the picture after the refused Z.
    EXPECT_EQ(row.substr(34, 40), "\x11" + typed.substr(typed.size() - 38) + " ") << row;
}

TEST_F(PanelDeathTest, QuitEndsWithStatus0BeforeAnyFileIsCreatedAndLeavesTheBackdrop)
{
    put_file("a.c", "");
    // The edit is there to show that quitting after a change still creates nothing. End moves to
    // the last item, QUIT BRAXOL, and Enter takes it.
    keys({'X', KEY_ESC, KEY_END, KEY_ENTER});
    // The run ends the child itself, so the screen can be reported only from an exit handler, set
    // before the run starts. It prints row 0, trimmed at its end only, and row 12, which must be
    // 80 shading bytes: the panel and its menu are gone and the backdrop is whole.
    EXPECT_EXIT(
        {
            std::atexit(
                [] { std::fprintf(stderr, "[%s][%s]", trimmed(headless_row(0)).c_str(), headless_row(12).c_str()); });
            gen_run(format);
        },
        ExitedWithCode(0), "^\\[                         BRAXOL:  MAKE FILE GENERATOR\\]\\[\xB0{80}\\]$");
    // The child works in the same scratch directory, so a makefile begun before the quit would be
    // found here.
    EXPECT_FALSE(exists("TMP1.$$$"));
}

}  // namespace
