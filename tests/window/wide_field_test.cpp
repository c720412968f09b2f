// Wide text fields: a value of up to 255 characters edited through 40 slots.
// The view follows the cursor, marks show hidden text, and a key that would
// lose a character is refused with a tone.
#include <cstring>

#include "window_fixture.h"

namespace {

constexpr int ROW = 2;  // field 0; field 1 is on row 4
constexpr int COL = 10;
constexpr int SLOTS = 40;
constexpr std::size_t CAPACITY = 255;

// After each key: where the hardware cursor is, what the field under it shows, how many tones sounded.
struct Seen {
    int row, col;
    std::string slots;
    std::size_t tones;
};
std::vector<Seen> seen;

// Field 0's slots on the screen, with '<' and '>' for the marks.
std::string slots_shown(int row = ROW)
{
    std::string s = screen_text(row, COL, SLOTS);
    for (char &c : s)
        c = c == FLD_MARK_LEFT ? '<' : c == FLD_MARK_RIGHT ? '>' : c;
    return s;
}

void text_key_noting(Window *w)
{
    win_text_key(w);
    int row = 0;
    int col = 0;
    headless_cursor(&row, &col);
    seen.push_back({row, col, slots_shown(row), rec.tones.size()});
}
const FieldHooks NOTING_HOOKS = {
    .on_enter = win_text_enter,
    .on_leave = win_text_leave,
    .on_key = text_key_noting,
    .on_load = win_text_load,
    .on_store = win_text_store,
};

// n distinct-looking printable characters.
std::string pattern(std::size_t n)
{
    std::string s;
    for (std::size_t i = 0; i < n; ++i)
        s += static_cast<char>('!' + i % 94);
    return s;
}

std::vector<std::uint16_t> keys_of(const std::string &text)
{
    std::vector<std::uint16_t> keys;
    for (char c : text)
        keys.push_back(static_cast<std::uint8_t>(c));
    return keys;
}

std::vector<std::uint16_t> times(std::uint16_t key, int n)
{
    return std::vector<std::uint16_t>(static_cast<std::size_t>(n), key);
}

std::vector<std::uint16_t> operator+(std::vector<std::uint16_t> a, const std::vector<std::uint16_t> &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class WideFieldTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        fresh();
    }
    void fresh()
    {
        window_reset();
        install_recorder();
        seen.clear();
        std::fill(first.begin(), first.end(), '\0');
        std::fill(second.begin(), second.end(), '\0');
    }
    // Two fields of 40 slots holding 255 characters, as the option panel lays them out.
    Window *form(const std::string &value0, const std::string &value1 = "")
    {
        std::memcpy(first.data(), value0.c_str(), value0.size() + 1);
        std::memcpy(second.data(), value1.c_str(), value1.size() + 1);
        Image *image = keep(img_create());
        img_printf(image, "@p[2,10]@fw255[@[40,#]]@p[4,10]@fw255[@[40,#]]", first.data(), &NOTING_HOOKS, second.data(),
                   &NOTING_HOOKS);
        img_finish(image);
        Window *w = open(image);
        win_set_attributes(w, 0x07, 0x07, 0x70);
        win_show(w, 1, 1, 1, 1);
        return w;
    }
    // Runs the form over keys and Esc; every key left the cursor on one of the slots of a field.
    void edit(Window *w, const std::vector<std::uint16_t> &keys)
    {
        for (std::uint16_t k : keys)
            headless_keys({k});
        headless_keys({KEY_ESC});
        EXPECT_EQ(win_edit(w), 0);
        for (std::size_t i = 0; i < seen.size(); ++i) {
            ASSERT_TRUE(seen[i].row == ROW || seen[i].row == ROW + 2) << "after key " << i + 1;
            ASSERT_GE(seen[i].col, COL) << "after key " << i + 1;
            ASSERT_LT(seen[i].col, COL + SLOTS) << "after key " << i + 1;
        }
    }
    // Exactly capacity + 1 bytes each, so that a store past them is caught.
    std::vector<char> first = std::vector<char>(CAPACITY + 1);
    std::vector<char> second = std::vector<char>(CAPACITY + 1);
};

TEST_F(WideFieldTest, TheValueTypedInFullIsHeldWholeAndTheNextKeyIsRefused)
{
    const std::string value = pattern(CAPACITY);
    for (bool insert : {false, true}) {
        SCOPED_TRACE(insert ? "insert" : "overtype");
        fresh();
        if (insert)
            insert_on();
        Window *w = form("");
        edit(w, keys_of(value + "#"));
        EXPECT_EQ(std::string(first.data()), value);
        ASSERT_EQ(seen.size(), CAPACITY + 2);
        for (std::size_t k = 1; k <= CAPACITY; ++k) {
            // k characters typed: the cursor sits after them, at most on the last slot.
            EXPECT_EQ(seen[k - 1].col, COL + static_cast<int>(std::min<std::size_t>(k, SLOTS - 1))) << k;
            EXPECT_EQ(seen[k - 1].tones, 0u) << k;
        }
        EXPECT_EQ(seen[38].slots, value.substr(0, 39) + " ");
        EXPECT_EQ(seen[39].slots, "<" + value.substr(2, 38) + " ");
        EXPECT_EQ(seen[CAPACITY - 1].slots, "<" + value.substr(217, 38) + " ");
        // The 256th key sounds the tone and changes nothing.
        EXPECT_EQ(seen[CAPACITY].tones, 1u);
        EXPECT_EQ(seen[CAPACITY].slots, seen[CAPACITY - 1].slots);
        EXPECT_EQ(seen[CAPACITY].col, seen[CAPACITY - 1].col);
        // Left, the field shows the start of its value.
        EXPECT_EQ(slots_shown(), value.substr(0, 39) + ">");
    }
}

TEST_F(WideFieldTest, AFullValueRefusesWhatWouldLoseACharacter)
{
    const std::string full = pattern(CAPACITY);
    struct Case {
        const char *name;
        bool insert;
        std::vector<std::uint16_t> keys;
        std::string stored;
        std::size_t tones;
    } cases[] = {
        {"typing after the last character", false, {KEY_END, 'x'}, full, 1},
        {"the same in insert mode", true, {KEY_END, 'x'}, full, 1},
        {"inserting into the full value", true, {KEY_HOME, KEY_RIGHT, 'x', 'y'}, full, 2},
        {"overtyping in the full value", false, {KEY_HOME, 'x'}, "x" + full.substr(1), 0},
        {"backspace makes room at the end", true, {KEY_END, KEY_BACKSPACE, 'x'}, full.substr(0, 254) + "x", 0},
        {"delete makes room in the middle",
         true,
         {KEY_HOME, KEY_RIGHT, KEY_DEL, 'x'},
         full.substr(0, 1) + "x" + full.substr(2),
         0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        if (c.insert)
            insert_on();
        Window *w = form(full);
        edit(w, c.keys);
        EXPECT_EQ(std::string(first.data()), c.stored);
        EXPECT_EQ(rec.tones.size(), c.tones);
    }
}

TEST_F(WideFieldTest, TheViewFollowsTheCursorAndTheMarksShowHiddenText)
{
    const std::string v = pattern(100);
    struct Case {
        const char *name;
        std::vector<std::uint16_t> keys;
        std::string slots;
        int col;  // the cursor's slot
    } cases[] = {
        {"entering shows the start", {KEY_F2}, v.substr(0, 39) + ">", 0},
        {"End shows the end", {KEY_END}, "<" + v.substr(62, 38) + " ", 39},
        {"Home comes back", {KEY_END, KEY_HOME}, v.substr(0, 39) + ">", 0},
        {"Right onto the right mark moves the view", times(KEY_RIGHT, 39), "<" + v.substr(2, 38) + ">", 38},
        {"Left onto the left mark moves the view", std::vector<std::uint16_t>{KEY_END} + times(KEY_LEFT, 39),
         "<" + v.substr(61, 39), 1},
        {"backspace at the end keeps the view full", std::vector<std::uint16_t>{KEY_END} + times(KEY_BACKSPACE, 10),
         "<" + v.substr(52, 38) + " ", 39},
        {"Right past the value's end", std::vector<std::uint16_t>{KEY_END} + times(KEY_RIGHT, 5),
         "<" + v.substr(67, 33) + std::string(6, ' '), 39},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        Window *w = form(v);
        edit(w, c.keys);
        ASSERT_GE(seen.size(), 2u);
        const Seen &last = seen[seen.size() - 2];  // before Esc
        EXPECT_EQ(last.slots, c.slots);
        EXPECT_EQ(last.col, COL + c.col);
    }
}

TEST_F(WideFieldTest, EditingInTheMiddleOfALongValue)
{
    const std::string v = pattern(100);
    insert_on();
    Window *w = form(v);
    // From the end 50 to the left, insert X; delete the character after it;
    // overtype Y over the next and take it back with Backspace.
    edit(w, std::vector<std::uint16_t>{KEY_END} + times(KEY_LEFT, 50) + std::vector<std::uint16_t>{'X'});
    EXPECT_EQ(seen.back().slots, "<X" + v.substr(50, 37) + ">");
    EXPECT_EQ(seen.back().col, COL + 2);
    seen.clear();
    w = form(std::string(first.data()));
    edit(w, std::vector<std::uint16_t>{KEY_END} + times(KEY_LEFT, 50) +
                std::vector<std::uint16_t>{KEY_DEL, KEY_INS, 'Y', KEY_BACKSPACE, KEY_BACKSPACE});
    EXPECT_EQ(std::string(first.data()), v.substr(0, 50) + v.substr(52));
    EXPECT_EQ(seen.back().slots, "<" + v.substr(52, 38) + ">");
}

TEST_F(WideFieldTest, EditingNeedsNoMemory)
{
    const std::string v = pattern(100);
    insert_on();
    Window *w = form(v);
    mem_fail_after(0);
    edit(w, {KEY_HOME, 'x', KEY_DEL, KEY_RIGHT, KEY_BACKSPACE, KEY_END, 'y'});
    mem_fail_off();
    EXPECT_EQ(std::string(first.data()), "x" + v.substr(2) + "y");
}

TEST_F(WideFieldTest, LeavingShowsTheStartAndTheNextRunFindsTheCursor)
{
    const std::string v = pattern(100);
    const std::string other = pattern(60);
    Window *w = form(v, other);
    edit(w, {KEY_END, KEY_DOWN, KEY_END});
    EXPECT_EQ(slots_shown(ROW), v.substr(0, 39) + ">");
    EXPECT_EQ(slots_shown(ROW + 2), other.substr(0, 39) + ">");
    // The form ended on field 1; shown again, it resumes there at the end of the value.
    seen.clear();
    win_show(w, 1, 1, 1, 1);
    edit(w, {KEY_F2, 'Z'});
    EXPECT_EQ(std::string(second.data()), other + "Z");
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].row, ROW + 2);
    EXPECT_EQ(seen[0].col, COL + 39);
    EXPECT_EQ(seen[0].slots, "<" + other.substr(22, 38) + " ");
    EXPECT_EQ(seen[1].slots, "<" + other.substr(23, 37) + "Z ");
}

TEST_F(WideFieldTest, AnOrdinaryFieldStillOverwritesItsLastSlotWithoutATone)
{
    char bound[48] = "";
    Image *image = keep(img_create());
    img_printf(image, "@p[2,10]@f[@[40,#]]", bound, &win_text_hooks);
    img_finish(image);
    Window *w = open(image);
    win_show(w, 1, 1, 1, 1);
    const std::string typed = pattern(41);
    for (std::uint16_t k : keys_of(typed))
        headless_keys({k});
    headless_keys({KEY_ESC});
    win_edit(w);
    EXPECT_EQ(std::string(bound), typed.substr(0, 39) + typed.substr(40));
    EXPECT_TRUE(rec.tones.empty());
}

}  // namespace
