// The form editor: the edit loop driven by key scripts, hook calls, moving
// between fields, menu hotkeys and keys, help, and the fatal codes.
#include <functional>

#include "window_fixture.h"

namespace {

// Each hook appends a letter, a field index and a blank, so a single string comparison checks
// which hooks ran, how often and in what order.
std::string hook_log;
int refusals = 0;  // on_leave calls still to refuse

void log_enter(Window *w) { hook_log += "E" + std::to_string(w->cur_field) + " "; }
// Returning 0 refuses the leave and 1 allows it. The call is logged before the decision, so a
// refused leave still shows as an "L" entry, only without an "E" entry following from it.
std::int16_t log_leave(Window *w)
{
    hook_log += "L" + std::to_string(w->cur_field) + " ";
    if (refusals > 0) {
        --refusals;
        return 0;
    }
    return 1;
}
// Storing and loading go through fields other than the current one, so these two log the index
// they are given and not cur_field.
void log_store(Window *, std::int16_t index) { hook_log += "S" + std::to_string(index) + " "; }
void log_load(Window *, std::int16_t index) { hook_log += "D" + std::to_string(index) + " "; }
// Reads a key and handles it as a list menu does, logging it.
void list_key(Window *w)
{
    // Logged before win_list_key runs, because the key may change cur_field. The "K" entry has to
    // name the field that received the key, not the one the key led to.
    hook_log += "K" + std::to_string(w->cur_field) + " ";
    win_list_key(w);
}

const FieldHooks LOGGING = {
    .on_enter = log_enter,
    .on_leave = log_leave,
    .on_key = list_key,
    .on_load = log_load,
    .on_store = log_store,
};
// A null on_key means no hook reads keys, so the loop has to end without one. The enter, leave and
// store hooks still log, which shows what runs around that empty step.
const FieldHooks NO_KEY = {
    .on_enter = log_enter,
    .on_leave = log_leave,
    .on_key = nullptr,
    .on_load = nullptr,
    .on_store = log_store,
};

int help_calls = 0;
std::int16_t help_context_seen = 0, help_item_seen = 0;
// The 42 differs from the 0 that win_call_help gives when no procedure is installed, so a test can
// tell that the return value is passed through.
int record_help(std::int16_t context, std::int16_t item)
{
    ++help_calls;
    help_context_seen = context;
    help_item_seen = item;
    return 42;
}

// The labels begin with a blank that the hotkey search has to skip, which leaves the hotkeys C, C,
// V and I. The doubled C lets a test step from one match to the next.
const char *const DISPOSITIONS[] = {" COMPILE INTO THE PROJECT LIBRARY", " COMPILE INTO AN EXE FILE", " VIEW THIS FILE",
                                    " IGNORE THIS FILE"};

class EditTest : public WindowTest {
protected:
    // The log and counters are globals that outlive a test, so each test has to start by clearing
    // them.
    void SetUp() override
    {
        WindowTest::SetUp();
        hook_log.clear();
        refusals = 0;
        help_calls = 0;
    }
    // Label fields, one per row, with the given hook table; protect lists the protected indexes.
    Image *items(const std::vector<std::string> &texts, const FieldHooks *hooks, std::vector<int> protect = {})
    {
        Image *image = keep(img_create());
        for (std::size_t i = 0; i < texts.size(); ++i) {
            bool p = std::find(protect.begin(), protect.end(), static_cast<int>(i)) != protect.end();
            // The arguments follow the order of the markup: the row, then the field's bound string
            // (none here) and its hook table, and last the label for the %s inside the brackets.
            img_printf(image, p ? "@p[%d,0]@fp[%s]" : "@p[%d,0]@f[%s]", static_cast<int>(i), nullptr, hooks,
                       texts[i].c_str());
        }
        img_finish(image);
        return image;
    }
    Window *menu(const FieldHooks *hooks = &win_list_hooks)
    {
        // The two pointers are taken as an iterator range over the four labels, not as two
        // strings, since a pointer to pointers does not convert to std::string.
        Window *w = open(items({DISPOSITIONS, DISPOSITIONS + 4}, hooks));
        win_set_attributes(w, 0x07, 0x07, 0x70);
        win_show(w, 1, 1, 1, 1);
        return w;
    }
};

TEST_F(EditTest, AFormWithoutUsableFieldsReturnsAtOnce)
{
    Window *plain = open(keep(make_lines_image(3, 5)));
    EXPECT_EQ(win_edit(plain), -1);
    // With no field to edit, win_edit hands back w->result as it stands. The -1 above is the value
    // of a fresh window, and the 5 shows that this path does not reset it.
    plain->result = 5;
    EXPECT_EQ(win_edit(plain), 5);

    Window *guarded = open(items({"A", "B", "C"}, &LOGGING, {1, 2}));
    // Field 0 is unprotected, yet starting at field 1 finds nothing to edit: the search for a
    // start field does not go back to the fields before cur_field.
    guarded->cur_field = 1;
    install_recorder();
    EXPECT_EQ(win_edit(guarded), -1);
    EXPECT_EQ(rec.calls, 0);
    EXPECT_EQ(hook_log, "");
}

TEST_F(EditTest, EscEndsTheFormAndEveryFieldStores)
{
    Window *w = open(items({"A", "B", "C"}, &LOGGING));
    headless_keys({KEY_DOWN, KEY_ESC});
    EXPECT_EQ(win_edit(w), 0);
    // Down leaves field 0 and enters field 1, and Esc there asks for one last leave. Then on_store
    // runs for every field, including field 2, which was not visited.
    EXPECT_EQ(hook_log, "E0 K0 L0 E1 K1 L1 S0 S1 S2 ");
    EXPECT_EQ(w->flags & (WIN_EDITING | WIN_DONE), WIN_DONE);
}

TEST_F(EditTest, TheFirstUnprotectedFieldStartsTheForm)
{
    Window *w = open(items({"A", "B", "C"}, &LOGGING, {0}));
    win_show(w, 0, 0, 1, 1);
    headless_keys({KEY_ENTER});
    // Enter gives the index of the current field plus one, here 1 + 1. Zero is thereby free to
    // mean Esc.
    EXPECT_EQ(win_edit(w), 2);
    // Protected field 0 is not entered and gets no key, but it is stored with the others.
    EXPECT_EQ(hook_log, "E1 K1 L1 S0 S1 S2 ");
    EXPECT_EQ(headless_attr(1, 0), 0x07);  // repainted as not current after the loop
}

TEST_F(EditTest, ARefusingLeaveKeepsTheFormOpen)
{
    Window *w = open(items({"A", "B"}, &win_text_hooks));
    // Enter is refused (no move, no end); the first Esc ends the keys but the
    // final leave is refused; the second Esc ends the form.
    const FieldHooks refusing = {
        .on_enter = nullptr,
        .on_leave = log_leave,
        .on_key = win_text_key,
        .on_load = nullptr,
        .on_store = nullptr,
    };
    // Only field 0 gets the refusing table, while field 1 keeps win_text_hooks. The table is a
    // local, so it must outlive the win_edit call below.
    img_field(w->image, 0)->hooks = &refusing;
    refusals = 2;
    headless_keys({KEY_ENTER, KEY_ESC, KEY_ESC});
    EXPECT_EQ(win_edit(w), 0);
    EXPECT_EQ(w->cur_field, 0);
    // The two refusals go to Enter and the first Esc, taking the counter from 2 to 0, and the
    // third leave is allowed. An empty key queue then proves that the form kept reading after both
    // refusals.
    EXPECT_EQ(hook_log, "L0 L0 L0 ");
    EXPECT_EQ(headless_keys_left(), 0);
}

TEST_F(EditTest, AFieldWithoutAKeyHookEndsTheFormWhenItBecomesCurrent)
{
    Window *w = open(items({"A", "B"}, &NO_KEY));
    // No keys are queued, because the loop must end without reading one. The result stays at the
    // -1 of a fresh window, as neither Enter nor Esc has set it.
    EXPECT_EQ(win_edit(w), -1);
    EXPECT_EQ(hook_log, "E0 L0 S0 S1 ");
}

TEST_F(EditTest, AFieldWithoutAHookTableBehavesAsOneWithNoHooks)
{
    Window *w = open(items({"A", "B"}, nullptr));
    // A missing on_leave counts as permission to leave; otherwise such a field could not be left.
    EXPECT_EQ(win_call_leave(w, 0), 1);
    win_call_enter(w, 0);
    win_call_load(w, 0);
    win_call_store(w, 0);
    win_show(w, 1, 1, 1, 1);
    EXPECT_EQ(win_edit(w), -1);
    // win_edit has left WIN_DONE set, so the flags are cleared first. The flag found below can
    // then only come from win_call_key.
    w->flags = 0;
    win_call_key(w, 1);
    EXPECT_EQ(w->flags, WIN_DONE);
}

TEST_F(EditTest, ShowWithLoadCallsEveryOnLoad)
{
    Window *w = open(items({"A", "B", "C"}, &LOGGING));
    // Only the load flag is set, so on_load runs once per field and in index order without the
    // drawing flags.
    win_show(w, 1, 0, 0, 0);
    EXPECT_EQ(hook_log, "D0 D1 D2 ");
}

TEST_F(EditTest, TheCursorComesBackAfterTheForm)
{
    Window *w = open(items({"ab##", "cd##"}, &win_text_hooks));
    // The window is moved so that its fields lie away from (10, 20). A cursor left behind in a
    // field would then be noticed.
    win_move(w, 3, 3);
    drv_set_cursor(10, 20);
    drv_set_cursor_shape(CURSOR_BLOCK);
    headless_keys({KEY_ESC});
    win_edit(w);
    int row, col;
    headless_cursor(&row, &col);
    EXPECT_EQ(row, 10);
    EXPECT_EQ(col, 20);
    EXPECT_EQ(drv_get_cursor_shape(), CURSOR_BLOCK);
}

TEST_F(EditTest, EnterInAListMenuChoosesTheHighlightedItem)
{
    struct Case {
        const char *name;
        std::vector<std::uint16_t> keys;
        std::int16_t result;
    };
    // Results are item numbers, index plus one. From item 1, 'v' goes to item 3; 'c' then wraps
    // round to item 1, and a second 'c' goes on to item 2. No label starts with B, so 'b' leaves
    // the highlight on item 2. Up and Down stop at the ends instead of wrapping.
    const Case cases[] = {
        {"first", {KEY_ENTER}, 1},
        {"down twice", {KEY_DOWN, KEY_DOWN, KEY_ENTER}, 3},
        {"down past the end", {KEY_DOWN, KEY_DOWN, KEY_DOWN, KEY_DOWN, KEY_ENTER}, 4},
        {"up on the first", {KEY_UP, KEY_ENTER}, 1},
        {"end then up", {KEY_END, KEY_UP, KEY_ENTER}, 3},
        {"home", {KEY_DOWN, KEY_HOME, KEY_ENTER}, 1},
        {"esc", {KEY_DOWN, KEY_ESC}, 0},
        {"v", {'v', KEY_ENTER}, 3},
        {"v c", {'v', 'c', KEY_ENTER}, 1},
        {"v c c", {'v', 'c', 'c', KEY_ENTER}, 2},
        {"v c c b", {'v', 'c', 'c', 'b', KEY_ENTER}, 2},
        {"upper-case I", {key_from_char('I'), KEY_ENTER}, 4},
        {"ignored keys", {KEY_LEFT, KEY_INS, KEY_BACKSPACE, KEY_ENTER}, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Window *w = menu();
        // Each call adds to the queue, so the complete script is waiting before win_edit reads its
        // first key.
        for (std::uint16_t k : c.keys)
            headless_keys({k});
        EXPECT_EQ(win_edit(w), c.result);
        EXPECT_EQ(headless_keys_left(), 0);
    }
}

TEST_F(EditTest, TheHighlightFollowsTheHotkeys)
{
    Window *w = menu();
    headless_keys({'v'});
    // The key handler is called here without the loop, so the flag is set by hand. Without it the
    // current field would be painted in the normal field attribute and not in 0x70.
    w->flags |= WIN_EDITING;
    win_list_key(w);
    EXPECT_EQ(w->cur_field, 2);
    EXPECT_EQ(headless_attr(2, 1), 0x70);
    EXPECT_EQ(headless_attr(0, 1), 0x07);
    EXPECT_EQ(w->flags & WIN_DONE, 0);  // Enter still has to be pressed
}

TEST_F(EditTest, FindHotkeySearchesLabelsAfterTheCurrentOneAndWraps)
{
    Window *w = open(items({"--1st", "a##", "Apple", "  apricot", "Berry"}, &win_list_hooks, {4}));
    struct Case {
        std::int16_t from;
        std::uint16_t key;
        std::int16_t found;
    };
    // The hotkey is the first letter or digit, so "--1st" answers to '1', and case is ignored.
    // From 0, 'a' passes over "a##", which has slots and is no plain label, and finds 2. From 3 it
    // wraps to 2. The search ends with the current field itself, as {0, '1', 0} shows, and
    // protected "Berry" is not found.
    const Case cases[] = {
        {0, 'a', 2}, {2, 'A', 3}, {3, 'a', 2}, {2, '1', 0}, {0, '1', 0}, {0, 'b', -1}, {0, 'z', -1},
    };
    for (const Case &c : cases) {
        w->cur_field = c.from;
        EXPECT_EQ(win_find_hotkey(w, c.key), c.found) << "from " << c.from << " key " << char(c.key);
    }
}

TEST_F(EditTest, MenuItemsShowTheirStatusTextOnTheStatusLine)
{
    Image *image = keep(img_create());
    // The d1 form of the field markup takes a third argument after the bound string and the hooks:
    // the status text.
    img_printf(image, "@fd1[ ONE]\n@fd1[ TWO]", nullptr, &win_list_hooks, "first item", nullptr, &win_list_hooks,
               "second item");
    img_finish(image);
    Window *w = open(image);
    win_set_border(w, win_status_line);
    w->flags |= WIN_EDITING;
    win_menu_enter(w);
    EXPECT_EQ(screen_text(24, 0, 12), "first item  ");
    headless_keys({KEY_DOWN});
    win_list_key(w);
    // The move runs leave and enter, so the new text replaces the old one, with blanks up to the
    // compared width.
    EXPECT_EQ(screen_text(24, 0, 12), "second item ");
    EXPECT_EQ(win_menu_leave(w), 1);
    EXPECT_EQ(headless_row(24).substr(0, 79), std::string(79, ' '));
}

TEST_F(EditTest, F1CallsTheHelpProcedureWhenOneIsInstalled)
{
    Window *w = menu();
    w->help_context = 7;
    headless_keys({KEY_F1, KEY_DOWN, KEY_ENTER});
    // Without a procedure F1 is read and ignored. Down and Enter then still work and choose item
    // 2.
    EXPECT_EQ(win_edit(w), 2);
    EXPECT_EQ(win_call_help(1, 1), 0);

    win_set_help_proc(record_help);
    headless_keys({KEY_DOWN, KEY_F1, KEY_ESC});
    win_edit(w);
    EXPECT_EQ(help_calls, 1);
    EXPECT_EQ(help_context_seen, 7);
    EXPECT_EQ(help_item_seen, 3);  // the second run started on item 2
    EXPECT_EQ(win_call_help(3, 4), 42);
}

TEST_F(EditTest, GridMenusMoveByScreenDirection)
{
    // A B
    // C(protected) D
    // E
    Image *image = keep(img_create());
    img_printf(image, "@f[A]@p[0,5]@f[B]\n@fp[C]@p[1,5]@f[D]\n@f[E]", nullptr, &win_grid_hooks, nullptr,
               &win_grid_hooks, nullptr, &win_grid_hooks, nullptr, &win_grid_hooks, nullptr, &win_grid_hooks);
    img_finish(image);
    struct Case {
        const char *name;
        std::vector<std::uint16_t> keys;
        std::int16_t result;
    };
    // The fields count A to E as 0 to 4. Right and Down go from A over B to D, result 4. Left from
    // D meets only protected C and stays. Down from A skips C and reaches E, result 5.
    const Case cases[] = {
        {"right", {KEY_RIGHT, KEY_ENTER}, 2},
        {"right, down", {KEY_RIGHT, KEY_DOWN, KEY_ENTER}, 4},
        {"down steps over the protected field", {KEY_DOWN, KEY_ENTER}, 5},
        {"right, down, left stays", {KEY_RIGHT, KEY_DOWN, KEY_LEFT, KEY_ENTER}, 4},
        {"down, up", {KEY_DOWN, KEY_UP, KEY_ENTER}, 1},
        {"left on the first stays", {KEY_LEFT, KEY_ENTER}, 1},
        {"hotkey", {'d', KEY_ENTER}, 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The windows share one image, but the current field belongs to the window, so each case
        // starts on A again.
        Window *w = open(image);
        for (std::uint16_t k : c.keys)
            headless_keys({k});
        EXPECT_EQ(win_edit(w), c.result);
    }
}

TEST_F(EditTest, FieldMovementOutsideTheLoopCallsNoHooks)
{
    Window *w = open(items({"A", "B", "C", "D"}, &LOGGING, {0, 3}));
    win_show(w, 0, 0, 1, 1);
    struct Case {
        const char *name;
        std::function<std::int16_t(Window *)> op;
        std::int16_t result, field;
    };
    // The cases run in sequence on one window, each starting on the field where the one before it
    // ended. Only fields 1 and 2 can be current, as 0 and 3 are protected.
    const Case cases[] = {
        {"first", win_first_field, WIN_CHANGED, 1},
        {"prev on the first unprotected", win_prev_field, WIN_UNCHANGED, 1},
        {"next", win_next_field, WIN_CHANGED, 2},
        {"next on the last unprotected", win_next_field, WIN_UNCHANGED, 2},
        {"goto protected", [](Window *x) { return win_goto_field(x, 3); }, WIN_UNCHANGED, 2},
        {"goto", [](Window *x) { return win_goto_field(x, 1); }, WIN_CHANGED, 1},
        {"last", win_last_field, WIN_CHANGED, 2},
        {"move up", [](Window *x) { return win_move_field(x, 0); }, WIN_CHANGED, 1},
        {"move up over the protected top", [](Window *x) { return win_move_field(x, 0); }, WIN_UNCHANGED, 1},
        {"move right on a single-field row", [](Window *x) { return win_move_field(x, 2); }, WIN_UNCHANGED, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Installed anew for each case, so the rows found below were written by this move alone.
        // With one field per row, the field index is also its screen row.
        install_recorder();
        EXPECT_EQ(c.op(w), c.result);
        EXPECT_EQ(w->cur_field, c.field);
        // Even an unchanged result repaints the current field.
        EXPECT_NE(std::find(rec.write_rows.begin(), rec.write_rows.end(), c.field), rec.write_rows.end());
        drv_current = &default_driver;
    }
    EXPECT_EQ(hook_log, "");
}

TEST_F(EditTest, MovingWhileEditingRunsTheHooksEvenToTheSameField)
{
    Window *w = open(items({"A", "B"}, &LOGGING));
    w->flags |= WIN_EDITING;
    EXPECT_EQ(win_goto_field(w, 0), WIN_CHANGED);
    EXPECT_EQ(win_next_field(w), WIN_CHANGED);
    refusals = 1;
    EXPECT_EQ(win_prev_field(w), WIN_REFUSED);
    EXPECT_EQ(w->cur_field, 1);
    // While editing, going to the same field still runs leave and enter ("L0 E0"). The refused
    // move at the end logs "L1" without an enter, and field 1 stays current.
    EXPECT_EQ(hook_log, "L0 E0 L0 E1 L1 ");
}

TEST_F(EditTest, BadArgumentsAreFatal)
{
    Window *w = open(items({"A", "B"}, &LOGGING));
    EXPECT_FATAL(win_goto_field(w, 2), 113);
    EXPECT_FATAL(win_goto_field(w, -1), 113);
    // Directions run from 0 to 3, so 4 and -1 are the nearest values on either side of the range.
    EXPECT_FATAL(win_move_field(w, 4), 121);
    EXPECT_FATAL(win_move_field(w, -1), 121);
}

}  // namespace
