// The two fixed screens, the backdrop and the make information panel with its
// SELECT ONE menu, and the screen's attribute noted at start for the last clear.
#include "generator/panel.h"

#include <cerrno>
#include <cstddef>
#include <iterator>

#include "dialog/menu.h"
#include "dialog/place.h"
#include "display/driver.h"
#include "display/screen.h"
#include "generator/messages.h"
#include "generator/state.h"
#include "image/image.h"
#include "image/markup.h"
#include "platform/dos/process.h"
#include "window/border.h"
#include "window/edit.h"
#include "window/text_field.h"
#include "window/view.h"
#include "window/window.h"

namespace {

// Paints full-screen images from markup strings and runs the form in which the user edits the make
// settings. Each screen is painted into an image, opened as a window, shown, and released again
// before its function returns. The painting calls are not checked one by one: errno is cleared
// first and tested for ENOMEM afterwards, and a failure ends in gen_no_memory. The attribute that
// gen_start_screen reads stays in g_start_attr until gen_clear_screen uses it, so the start call
// has to come before anything is drawn.
constexpr std::uint8_t FIELD_ATTR = 0x1F;
constexpr std::uint8_t BACK_ATTR = 0x1F;
constexpr std::uint8_t CURRENT_ATTR = 0x70;
constexpr std::uint8_t MENU_ATTR = 0x47;
constexpr std::int16_t MENU_ROW = 15;
constexpr std::int16_t MENU_WIDTH = 30;
constexpr std::uint8_t DEFAULT_SCREEN_ATTR = 0x07;

// The values match the places in SELECT_ITEMS counted from 1, so a reordered or added item needs
// the same change here. TRY_AGAIN is not tested: the panel goes round again on whatever is neither
// of the other two.
enum SelectAnswer : std::int16_t { ACCEPT_THIS = 1, TRY_AGAIN = 2, QUIT_BRAXOL = 3 };

const char *const SELECT_ITEMS[] = {
    " ACCEPT THIS  ",
    " TRY AGAIN    ",
    " QUIT BRAXOL  ",
    nullptr,
};

// The panel's frame, labels, blank field areas, help text and the filler
// that makes the image 100 columns by 27 rows, in painting order.
const char *const PANEL_TEXTS[] = {
    "@p[0,81]@c[\x1F]@[7, ]",
    "@p[0,88]@c[\x17]@[12, ]",
    "@p[1,81]@c[\x1F]@[7, ]",
    "@p[1,88]@c[\x17]@[12, ]",
    "@p[2,81]@c[\x1F]@[7, ]",
    "@p[2,88]@c[\x17]@[12, ]",
    "@p[3,81]@c[\x1F]@[7, ]",
    "@p[3,88]@c[\x17]@[12, ]",
    "@p[4,2]@c[\x1F]\xC9@[20,\xCD] MAKE INFORMATION PANEL @[27,\xCD]\xBB",
    "@p[4,81]@c[\x1F]@[7, ]",
    "@p[4,88]@c[\x17]@[12, ]",
    "@p[5,2]@c[\x1F]\xBA EXE OPTIONS:",
    "@p[5,34]@c[\x17]@[40, ]",
    "@p[5,74]@c[\x1F]\xBA",
    "@p[5,81]@c[\x1F]@[7, ]",
    "@p[5,88]@c[\x17]@[12, ]",
    "@p[6,2]@c[\x1F]\xBA OBJ OPTIONS:",
    "@p[6,34]@c[\x17]@[40, ]",
    "@p[6,74]@c[\x1F]\xBA",
    "@p[6,81]@c[\x1F]@[7, ]",
    "@p[6,88]@c[\x17]@[12, ]",
    "@p[7,2]@c[\x1F]\xBA LINK COMMAND PREFIX:",
    "@p[7,34]@c[\x17]@[40, ]",
    "@p[7,74]@c[\x1F]\xBA",
    "@p[7,81]@c[\x1F]@[7, ]",
    "@p[7,88]@c[\x17]@[12, ]",
    "@p[8,2]@c[\x1F]\xBA LINK COMMAND SUFFIX:",
    "@p[8,34]@c[\x17]@[40, ]",
    "@p[8,74]@c[\x1F]\xBA",
    "@p[8,81]@c[\x1F]@[7, ]",
    "@p[8,88]@c[\x17]@[12, ]",
    "@p[9,2]@c[\x1F]\xBA LIBRARIAN NAME:",
    "@p[9,34]@c[\x17]@[40, ]",
    "@p[9,74]@c[\x1F]\xBA",
    "@p[9,81]@c[\x1F]@[7, ]",
    "@p[9,88]@c[\x17]@[12, ]",
    "@p[10,2]@c[\x1F]\xBA PROJECT LIBRARY",
    "@p[10,34]@c[\x17]@[40, ]",
    "@p[10,74]@c[\x1F]\xBA",
    "@p[10,81]@c[\x1F]@[7, ]",
    "@p[10,88]@c[\x17]@[12, ]",
    "@p[11,2]@c[\x1F]\xBA LIBRARIAN COMMAND PREFIX:",
    "@p[11,34]@c[\x17]@[40, ]",
    "@p[11,74]@c[\x1F]\xBA",
    "@p[11,81]@c[\x1F]@[7, ]",
    "@p[11,88]@c[\x17]@[12, ]",
    "@p[12,2]@c[\x1F]\xBA LIBRARIAN COMMAND SUFFIX:",
    "@p[12,34]@c[\x17]@[40, ]",
    "@p[12,74]@c[\x1F]\xBA",
    "@p[12,81]@c[\x1F]@[7, ]",
    "@p[12,88]@c[\x17]@[12, ]",
    "@p[13,2]@c[\x1F]\xC8@[71,\xCD]\xBC",
    "@p[13,81]@c[\x1F]@[7, ]",
    "@p[13,88]@c[\x17]@[12, ]",
    "@p[14,81]@c[\x1F]@[7, ]",
    "@p[14,88]@c[\x17]@[12, ]",
    "@p[15,3]@c[\x1F]In order to customize your make file, BRAXOL needs to have several",
    "@p[15,81]@c[\x17]@[19, ]",
    "@p[16,3]@c[\x1F]elements of information.  Please modify the default values as",
    "@p[16,81]@c[\x17]@[19, ]",
    "@p[17,3]@c[\x1F]appropriate.  Hit <ESC> at any point to jump out.",
    "@p[17,81]@c[\x17]@[19, ]",
    "@p[18,81]@c[\x17]@[19, ]",
    "@p[19,81]@c[\x17]@[19, ]",
    "@p[20,81]@c[\x17]@[19, ]",
    "@p[21,81]@c[\x17]@[19, ]",
    "@p[22,81]@c[\x17]@[19, ]",
    "@p[23,81]@c[\x17]@[19, ]",
    "@p[24,0]@c[\x17]@[100, ]",
    "@p[25,0]@c[\x17]@[100, ]",
    "@p[26,0]@c[\x17]@[100, ]",
};
// Two literals with the comma forgotten between them would silently join into one; the count of 71
// catches that, and has to change with the table.
static_assert(sizeof PANEL_TEXTS / sizeof PANEL_TEXTS[0] == 71);

// Each field: 40 input slots at column 34 of its row, bound to one setting.
struct PanelFieldDef {
    int row;
    char (MakeSettings::*setting)[SETTING_CAPACITY];
};

// Each row here needs its label and blank area on the same row of PANEL_TEXTS, as row 5 has EXE
// OPTIONS. The table's size is also the field count that gen_option_panel demands before it opens
// the window.
const PanelFieldDef PANEL_FIELDS[] = {
    {5, &MakeSettings::exe_options},       {6, &MakeSettings::obj_options},       {7, &MakeSettings::link_prefix},
    {8, &MakeSettings::link_suffix},       {9, &MakeSettings::librarian_name},    {10, &MakeSettings::project_library},
    {11, &MakeSettings::librarian_prefix}, {12, &MakeSettings::librarian_suffix},
};

// A field holding as many characters as it has slots, and one holding more,
// which scrolls under the cursor.
const char PANEL_FIELD[] = "@p[%d,34]@f[@[40,#]]";
const char PANEL_WIDE_FIELD[] = "@p[%d,34]@fw%d[@[40,#]]";

Attribute g_start_attr = DEFAULT_SCREEN_ATTR;

}  // namespace

void gen_backdrop()
{
    // The img_printf calls below are not checked singly; clearing errno first keeps an old ENOMEM
    // from being taken for theirs.
    errno = 0;
    Image *image = img_create();
    if (image == nullptr)
        gen_no_memory();
    img_printf(image, "@c[1]@[%d, ]", 80);
    img_printf(image, "@p[%d]BRAXOL:  MAKE FILE GENERATOR@c[\x13]\n", 25);
    // The title is row 0, so rows 1 to 24 complete 25 lines.
    for (int row = 1; row <= 24; ++row)
        img_printf(image, "@[%d,\xB0]\n", 80);
    img_finish(image);
    Window *window = errno == ENOMEM ? nullptr : win_open(image);
    if (window == nullptr)
        gen_no_memory();
    win_show(window, 1, 1, 1, 1);
    img_destroy(image);
    win_close(window);
}

// The fields get the buffers inside settings, not copies, and nothing here puts earlier values
// back, so TRY AGAIN goes on from what was typed. The editor's result is returned but not
// examined: every way out of win_edit leads to the same menu.
std::int16_t gen_option_panel(MakeSettings *settings, std::int16_t setting_length)
{
    Image *image = img_create();
    if (image == nullptr)
        gen_no_memory();
    gen_status(" JUST A MOMENT ");
    // Taking the pop-up down clears errno, so the painting is judged before.
    errno = 0;
    // The text is itself the format argument, so a percent sign in PANEL_TEXTS would be read as a
    // conversion.
    for (const char *text : PANEL_TEXTS)
        img_printf(image, text);
    for (const PanelFieldDef &field : PANEL_FIELDS) {
        if (setting_length > PANEL_SLOTS)
            img_printf(image, PANEL_WIDE_FIELD, field.row, static_cast<int>(setting_length), settings->*field.setting,
                       &win_text_hooks);
        else
            img_printf(image, PANEL_FIELD, field.row, settings->*field.setting, &win_text_hooks);
    }
    // The count also catches a field that was not registered although errno shows no ENOMEM: seven
    // of the eight would not do.
    bool painted = errno != ENOMEM && image->field_count == std::ssize(PANEL_FIELDS);
    gen_status(nullptr);
    img_finish(image);

    // A panel without all its fields would leave settings unedited unseen.
    Window *window = painted ? win_open(image) : nullptr;
    if (window == nullptr)
        gen_no_memory();
    win_set_attributes(window, FIELD_ATTR, BACK_ATTR, CURRENT_ATTR);
    if (win_set_border(window, win_status_line) == nullptr)
        gen_no_memory();
    win_move(window, 0, 0);

    std::int16_t result = 0;
    for (;;) {
        win_show(window, 1, 1, 1, 1);
        result = win_edit(window);
        std::int16_t answer = dlg_menu("SELECT ONE", SELECT_ITEMS, MENU_ROW, DLG_AUTO, DLG_AUTO, MENU_WIDTH, MENU_ATTR,
                                       0, win_titled_frame);
        // The process ends inside this branch, so the releases that follow the loop are repeated
        // here before the backdrop replaces the panel.
        if (answer == QUIT_BRAXOL) {
            img_destroy(image);
            win_close(window);
            gen_backdrop();
            dos_exit(0);
        }
        if (answer == ACCEPT_THIS)
            break;
    }
    img_destroy(image);
    win_close(window);
    return result;
}

void gen_start_screen()
{
    std::int16_t row = 0;
    std::int16_t col = 0;
    drv_get_cursor(&row, &col);
    // A negative cursor position or an attribute that cannot be read leads to the default, 0x07.
    const std::uint8_t *attr = row >= 0 && col >= 0 ? scr_read_attrs(row, col, 1) : nullptr;
    g_start_attr = attr != nullptr ? attr[0] : DEFAULT_SCREEN_ATTR;
}

void gen_clear_screen()
{
    // Rows and columns count from 0: on a screen of 25 by 80 the last cell is 24, 79.
    std::int16_t bottom = static_cast<std::int16_t>(drv_rows() - 1);
    std::int16_t right = static_cast<std::int16_t>(drv_columns() - 1);
    // Bit 7 of a text attribute can mean blinking, so it is dropped: 0x87 clears as 0x07.
    drv_scroll(0, 0, bottom, right, 0, static_cast<Attribute>(g_start_attr & 0x7F));
    drv_set_cursor(0, 0);
}
