// The file question and the viewer's front end: the question's layout, name
// order, hotkeys, Esc, VIEW and back, tab expansion, the limits, and the two
// messages.
#include "generator/disposition.h"

#include <cstdio>
#include <string>

#include "gen_fixture.h"
#include "generator/dir_search.h"
#include "generator/view_file.h"
#include "platform/dos/text.h"
#include "testlib/screen_picture.h"

namespace {

using AskDisposition = GenDir;
using Viewer = GenDir;

// The question about MAIN.C over the backdrop: viewport 40 x 4 at (18, 21),
// the frame from column 18 to 61, rows 15 to 22.
const std::vector<std::string> QUESTION_MAIN_C = {
    "                         BRAXOL:  MAKE FILE GENERATOR",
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
    "░░░░░░░░░░░░░░░░░░┌──────────────────────────────────────────╖░░░░░░░░░░░░░░░░░░",
    "░░░░░░░░░░░░░░░░░░│INSTRUCTIONS FOR MAIN.C                   ║░░░░░░░░░░░░░░░░░░",
    "░░░░░░░░░░░░░░░░░░├──────────────────────────────────────────╢░░░░░░░░░░░░░░░░░░",
    "░░░░░░░░░░░░░░░░░░│ │  COMPILE INTO THE PROJECT LIBRARY      ║░░░░░░░░░░░░░░░░░░",
    "░░░░░░░░░░░░░░░░░░│ │  COMPILE INTO AN EXE FILE              ║░░░░░░░░░░░░░░░░░░",
    "░░░░░░░░░░░░░░░░░░│ │  VIEW THIS FILE                        ║░░░░░░░░░░░░░░░░░░",
    "░░░░░░░░░░░░░░░░░░│ │  IGNORE THIS FILE                      ║░░░░░░░░░░░░░░░░░░",
    "░░░░░░░░░░░░░░░░░░╘══════════════════════════════════════════╝░░░░░░░░░░░░░░░░░░",
    "░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░",
    "░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░",
};

// Checks the whole screen as it stood when the question read its key, then the colours, which the
// picture does not hold.
TEST_F(AskDisposition, LayoutUnderItsTitle)
{
    put_file("main.c", "");
    run_answering({ProjectLibrary});
    // The run also records the panel, the final message and the makefile's viewer, so the question
    // is picked out by its title; the last match is kept.
    const Shot *question = nullptr;
    for (const Shot &s : tap.shots)
        if (!question_title(s).empty())
            question = &s;
    ASSERT_NE(question, nullptr);
    EXPECT_SCREEN_OF(question->rows, QUESTION_MAIN_C);
    // Row 18 is the first item. The bar covers columns 22 to 55: the 32 characters of the text and
    // one blank on either side.
    EXPECT_EQ(question->attrs[18].substr(22, 34), std::string(34, '\x47')) << "the highlight";
    // The second item has the same span in the plain colour, which shows that the bar covers one
    // row only.
    EXPECT_EQ(question->attrs[19].substr(22, 34), std::string(34, '\x74'));
    // The title row is checked over all 44 columns of the box, so its frame must have the same
    // colour as its text.
    EXPECT_EQ(question->attrs[16].substr(18, 44), std::string(44, '\x74'));
}

// The files are created out of order, and one has mixed case and an '@' in its name, so neither
// the order of the questions nor their capitals can come from the way the files were laid down.
TEST_F(AskDisposition, AskedInNameOrderAndAnsweredByHotkeys)
{
    put_file("b.c", "");
    put_file("a.c", "");
    put_file("c.h", "");
    put_file("Mixed@Name.c", "");
    // A.C: 'c' moves to the second item; B.C: 'i' to IGNORE; C.H: 'c' twice
    // comes round to the first; MIXED@NAME.C: 'x' matches nothing.
    keys(ACCEPT_PANEL + Keys{'c', KEY_ENTER, 'i', KEY_ENTER, 'c', 'C', KEY_ENTER, 'x', KEY_ENTER} + FINISH);
    gen_run(format);
    EXPECT_EQ(questions_asked(), (std::vector<std::string>{"A.C", "B.C", "C.H", "MIXED@NAME.C"}));
    std::string text = file_bytes("TMP1.$$$");
    EXPECT_NE(text.find("# NUMBER OF EXE FILES:      1\r\n# NUMBER OF OBJ FILES:      2\r\n"), std::string::npos);
    EXPECT_NE(text.find("A.EXE:  A.OBJ"), std::string::npos) << text;
    EXPECT_NE(text.find("-+ C ,,;"), std::string::npos) << text;
    // The unmatched 'x' left the bar on the first item, so Enter put this file into the library.
    EXPECT_NE(text.find("-+ MIXED@NAME ,,;"), std::string::npos) << text;
    EXPECT_TRUE(was_written("MIXED@NAME.C")) << "the status pop-up shows the '@' once";
}

TEST_F(AskDisposition, EscapeAsksTheSameQuestionAgain)
{
    put_file("a.c", "");
    put_file("b.c", "");
    // A.C reads four keys: Down moves to the EXE item, each Esc brings the question up afresh, and
    // Enter takes whatever is highlighted then. B.C reads the two keys of AS_PROGRAM.
    keys(ACCEPT_PANEL + Keys{KEY_DOWN, KEY_ESC, KEY_ESC, KEY_ENTER} + AS_PROGRAM + FINISH);
    gen_run(format);
    // One entry is made per key read, not per question as in questions_asked, which would hide how
    // many reads each question took.
    std::vector<std::string> titles;
    for (const Shot &s : tap.shots)
        if (!question_title(s).empty())
            titles.push_back(question_title(s) + (s.key == KEY_ESC ? " Esc" : ""));
    EXPECT_EQ(titles, (std::vector<std::string>{"A.C", "A.C Esc", "A.C Esc", "A.C", "B.C", "B.C"}));
    std::string text = file_bytes("TMP1.$$$");
    // Had the bar stayed where Down left it, Enter would have made A a program and this library
    // line would be missing.
    EXPECT_NE(text.find("-+ A ,,;"), std::string::npos) << "after Esc the highlight starts on the first item again";
    EXPECT_NE(text.find("B.EXE:  B.OBJ"), std::string::npos);
}

TEST_F(AskDisposition, ViewShowsTheFileWithTabsExpandedThenTheSameQuestion)
{
    // Tab stops lie every four columns: "a" is followed by three blanks, "ab" by two, and "abcd",
    // already on a stop, by four. The first line also ends in CR LF, and the CR must not show.
    put_file("a.c", "a\tb\r\n\tc\nab\tcd\tef\nabcd\tx\n\x1anot shown\n");
    // Esc closes the viewer, and AS_PROGRAM then answers the question that comes back.
    keys(ACCEPT_PANEL + AS_VIEW + Keys{KEY_ESC} + AS_PROGRAM + FINISH);
    gen_run(format);
    std::size_t view = 0;
    // The bound is tested before the index, so a run that never showed the viewer ends the search
    // at size() and fails the assertion below instead of reading past the shots.
    while (view < tap.shots.size() && viewer_title(tap.shots[view]) != "A.C")
        ++view;
    ASSERT_LT(view, tap.shots.size());
    const Shot &v = tap.shots[view];
    // Ctrl-Z ends the text.
    EXPECT_SCREEN_OF(v.rows, "                         BRAXOL:  MAKE FILE GENERATOR",
                     "░░░┌────────────────────────────────────────────────────────────────────────╖░░░",
                     "░░░│A.C                                                                     ║░░░",
                     "░░░├────────────────────────────────────────────────────────────────────────╢░░░",
                     "░░░│ │a   b                                                                 ║░░░",
                     "░░░│ │    c                                                                 ║░░░",
                     "░░░│ │ab  cd  ef                                                            ║░░░",
                     "░░░│ │abcd    x                                                             ║░░░",
                     "░░░│ │                                                                      ║░░░",
                     "░░░│ │                                                                      ║░░░",
                     "░░░│ │                                                                      ║░░░",
                     "░░░│ │                                                                      ║░░░",
                     "░░░│ │                                                                      ║░░░",
                     "░░░│ │                                                                      ║░░░",
                     "░░░│ │                                                                      ║░░░",
                     "░░░│ │                                                                      ║░░░",
                     "░░░│ │                                                                      ║░░░",
                     "░░░│ │                                                                      ║░░░",
                     "░░░│ │                                                                      ║░░░",
                     "░░░│ │                                                                      ║░░░",
                     "░░░│ │                                                                      ║░░░",
                     "░░░│ │                                                                      ║░░░",
                     "░░░│ │                                                                      ║░░░",
                     "░░░╘════════════════════════════════════════════════════════════════════════╝░░░",
                     "░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░");
    // The first text line has this colour across all 70 columns of the viewport, not just under
    // its characters.
    EXPECT_EQ(v.attrs[4].substr(6, 70), std::string(70, '\x13'));

    // Back to the same question, over a repainted backdrop.
    ASSERT_LT(view + 1, tap.shots.size());
    // The expected picture is the one for MAIN.C with its title replaced. The three blanks after
    // "A.C" make the new title as long as the old one, so nothing of "MAIN.C" remains.
    std::vector<std::string> again = QUESTION_MAIN_C;
    picture_overlay(again, 16, 19, {"INSTRUCTIONS FOR A.C   "});
    // The viewer read a single key, its Esc, so the very next shot must be the question again.
    EXPECT_SCREEN_OF(tap.shots[view + 1].rows, again);
    // Viewing settles nothing: the file's place in the makefile comes from the answer given
    // afterwards.
    EXPECT_NE(file_bytes("TMP1.$$$").find("A.EXE:  A.OBJ"), std::string::npos);
}

// The title is in capitals while the file is not, so on a case-sensitive disk opening the file by
// its title would fail.
TEST_F(AskDisposition, ViewOpensTheFileByItsSpellingOnDisk)
{
    put_file("Mixed.C", "spelled\n");
    keys(ACCEPT_PANEL + AS_VIEW + Keys{KEY_ESC} + AS_IGNORED + FINISH);
    gen_run(format);
    bool seen = false;
    // Title and text must appear on the same shot; the title alone would not prove that the file
    // was read.
    for (const Shot &s : tap.shots)
        seen = seen || (viewer_title(s) == "MIXED.C" && viewer_line(s, 0) == "spelled");
    EXPECT_TRUE(seen);
}

TEST_F(AskDisposition, AFileGoneBeforeViewingGivesAMessageAndTheQuestionAgain)
{
    put_file("a.c", "");
    // The hook runs after each key is handed out but before the program acts on it. The file
    // therefore still exists when the question is put and is gone when VIEW tries to open it. It
    // fires again on the second question's Enter, where there is nothing left to remove.
    tap.after_read = [](std::uint16_t key) {
        if (key == KEY_ENTER && !tap.shots.empty() && question_title(tap.shots.back()) == "A.C")
            std::remove("a.c");
    };
    // The Esc after AS_VIEW answers the message here, as no viewer opens.
    keys(ACCEPT_PANEL + AS_VIEW + Keys{KEY_ESC} + AS_IGNORED + FINISH);
    gen_run(format);
    EXPECT_EQ(messages_shown(NOTE_ATTR), std::vector<std::string>{"Unable to locate file"});
    // The Enter that chose VIEW ended the first question, so its return counts as a second one.
    EXPECT_EQ(questions_asked(), (std::vector<std::string>{"A.C", "A.C"}));
    // An empty queue shows that the message took exactly one key and that the rest of the script
    // went where it was meant to go.
    EXPECT_EQ(headless_keys_left(), 0);
}

TEST_F(Viewer, TextIsCutAfterTheLimitCountingTheBlanksOfTabs)
{
    // One tab line (4 blanks, 'T', newline: 6 stored from 3 bytes), filler
    // lines, then a marker line that the limit cuts after "0123456789".
    std::string text = "\tT\n";
    // Counts what the viewer stores, not the bytes of the file, since the limit applies after tabs
    // are expanded.
    std::size_t stored = 6;
    const std::string filler = std::string(79, 'f') + "\n";
    // Adds whole 80-byte lines while they still end at or before ten characters short of the
    // limit.
    while (stored + filler.size() <= VIEW_LIMIT - 10) {
        text += filler;
        stored += filler.size();
    }
    // This line takes up the remainder, its newline included, so that exactly ten characters of
    // room are left for the marker line.
    text += std::string(VIEW_LIMIT - 10 - stored - 1, 'g') + "\n";
    text += "0123456789ABCDEF\nlast\n";
    put_file("big.c", text);
    // The viewer is called directly here, without gen_run, so the inventory in which it looks up
    // "BIG.C" has to be built first.
    run_state.inventory = gen_build_inventory(format);
    keys({KEY_END, KEY_ESC});
    gen_view_file("BIG.C");
    const Shot &end = tap.shots.back();
    // After End the last stored line stands at the bottom of the 19-line viewport. It stops after
    // ten characters, and the line "last" is gone altogether.
    EXPECT_EQ(viewer_line(end, 18), "0123456789");
    EXPECT_EQ(viewer_line(end, 17), std::string(VIEW_LIMIT - 10 - stored - 1, 'g'));
    // The first shot was taken before End was read, so it still shows the top of the text, with
    // the tab as four blanks.
    EXPECT_EQ(tap.shots.front().rows[4].substr(6, 6), "    T ");
}

TEST_F(Viewer, EmptyFileGivesAnEmptyViewerWithItsTitle)
{
    put_file("empty.h", "");
    run_state.inventory = gen_build_inventory(format);
    // Down has nowhere to go in an empty text; the shot compared below is the one taken after it.
    keys({KEY_DOWN, KEY_ESC});
    gen_view_file("EMPTY.H");
    // The viewer alone, on the blank screen the fixture starts with.
    EXPECT_SCREEN_OF(tap.shots.back().rows, "",
                     "   ┌────────────────────────────────────────────────────────────────────────╖",
                     "   │EMPTY.H                                                                 ║",
                     "   ├────────────────────────────────────────────────────────────────────────╢",
                     "   │ │                                                                      ║",
                     "   │ │                                                                      ║",
                     "   │ │                                                                      ║",
                     "   │ │                                                                      ║",
                     "   │ │                                                                      ║",
                     "   │ │                                                                      ║",
                     "   │ │                                                                      ║",
                     "   │ │                                                                      ║",
                     "   │ │                                                                      ║",
                     "   │ │                                                                      ║",
                     "   │ │                                                                      ║",
                     "   │ │                                                                      ║",
                     "   │ │                                                                      ║",
                     "   │ │                                                                      ║",
                     "   │ │                                                                      ║",
                     "   │ │                                                                      ║",
                     "   │ │                                                                      ║",
                     "   │ │                                                                      ║",
                     "   │ │                                                                      ║",
                     "   ╘════════════════════════════════════════════════════════════════════════╝");
    // Every screen saved under the viewer has been put back.
    EXPECT_EQ(saved_depth, 0);
}

TEST_F(Viewer, MemoryFailuresShowAMessageOrNothingAndLoseNothing)
{
    put_file("a.c", "line\n");
    run_state.inventory = gen_build_inventory(format);
    keys({KEY_ESC});
    // The window made by this first call stays for later ones, so counting from here would include
    // an allocation that the calls in the loop do not make.
    gen_view_file("A.C");  // makes the viewer's own window
    long before = mem_alloc_count();
    keys({KEY_ESC});
    gen_view_file("A.C");
    const long good = mem_alloc_count() - before;
    // The loop tells three outcomes apart, so it needs at least the stream, the text buffer and
    // one allocation after them.
    ASSERT_GE(good, 3);

    // Taken with the viewer closed; each failing round must leave the screen exactly like this.
    std::vector<std::string> baseline = headless_screen();
    for (long nth = 1; nth <= good; ++nth) {
        SCOPED_TRACE(nth);
        // messages_shown goes through all recorded shots, so those of earlier rounds would
        // otherwise be counted again.
        tap.shots.clear();
        // A round that shows nothing reads no key and leaves its Esc for the next one; adding
        // another each time would pile them up.
        if (headless_keys_left() == 0)
            keys({KEY_ESC});
        mem_fail_nth(nth);
        gen_view_file("A.C");
        // Disarmed before the checks, so that a failure not yet used up cannot strike outside the
        // call under test.
        mem_fail_off();
        errno = 0;
        std::vector<std::string> notes = messages_shown(NOTE_ATTR);
        // The expected text depends on the order of allocation in the viewer: first the stream,
        // then the buffer. Swapping these or adding one before them changes which number gives
        // which message.
        if (nth == 1)
            EXPECT_EQ(notes, std::vector<std::string>{"Unable to locate file"}) << "no memory for the text stream";
        else if (nth == 2)
            EXPECT_EQ(notes, std::vector<std::string>{"No memory"}) << "no memory for the text buffer";
        else
            EXPECT_TRUE(notes.empty());
        // The screen and the count of saved screens must be back where they were however far the
        // call got.
        EXPECT_EQ(headless_screen(), baseline);
        EXPECT_EQ(saved_depth, 0);
    }
}

}  // namespace
