// The fixture for generator tests: a scratch directory, a fixed clock, the
// headless PC with a key tap that records the screen at every key read and a
// log of every text run written to the screen, the names of a list, and key
// scripts for whole runs.
#pragma once
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "dialog/place.h"
#include "dialog/status.h"
#include "display/driver.h"
#include "display/frames.h"
#include "display/screen.h"
#include "generator/dos/makefile_dos.h"
#include "generator/file_list.h"
#include "generator/format.h"
#include "generator/messages.h"
#include "generator/run.h"
#include "generator/state.h"
#include "platform/dos/clock.h"
#include "platform/headless/headless.h"
#include "testlib/driver_tap.h"
#include "testlib/machine.h"
#include "testlib/mem_fault.h"
#include "testlib/scratch_dir.h"
#include "window/border.h"
#include "window/edit.h"

// The screen at one key read.
struct Shot {
    std::vector<std::string> rows;
    std::vector<std::string> attrs;
    std::uint16_t key;  // the key that the read handed out
};

inline Shot take_shot()
{
    Shot s;
    s.rows = headless_screen();
    for (int r = 0; r < static_cast<int>(s.rows.size()); ++r)
        s.attrs.push_back(headless_attrs(r));
    s.key = 0;
    return s;
}

struct ScreenTap : DriverTap {
    std::vector<Shot> shots;
    std::vector<std::string> written;  // the characters of every drv_write_cells call
    std::function<void(std::uint16_t)> after_read;
};
inline ScreenTap tap;

inline std::uint16_t tap_read_key()
{
    tap.shots.push_back(take_shot());
    std::uint16_t key = tap.pc.drv_read_key();
    tap.shots.back().key = key;
    if (tap.after_read)
        tap.after_read(key);
    return key;
}

inline void tap_write_cells(std::int16_t row, std::int16_t col, const Cell *cells, std::int16_t count)
{
    std::string text;
    for (std::int16_t i = 0; i < count; ++i)
        text += static_cast<char>(cell_char(cells[i]));
    tap.written.push_back(text);
    tap.pc.drv_write_cells(row, col, cells, count);
}

// A fresh headless PC with the driver started under the tap.
inline void screen_reset()
{
    machine_reset();
    machine_identity_attrs();
    scr_drop_all_saved();
    tap_copy_pc(&tap);
    tap.table.drv_read_key = tap_read_key;
    tap.table.drv_write_cells = tap_write_cells;
    tap.shots.clear();
    tap.written.clear();
    tap.after_read = nullptr;
    drv_install(&tap.table);
    errno = 0;
}

// The text of the pop-up drawn in attr on a shot: on every row below the
// backdrop's title row, the cells of that attribute without frame and
// control bytes, trimmed, the rows joined by one blank.
inline std::string popup_text(const Shot &s, std::uint8_t attr)
{
    std::string out;
    for (std::size_t r = 1; r < s.rows.size(); ++r) {
        std::string line;
        for (std::size_t c = 0; c < s.rows[r].size(); ++c) {
            auto ch = static_cast<unsigned char>(s.rows[r][c]);
            if (static_cast<std::uint8_t>(s.attrs[r][c]) != attr || ch < 0x20 || (ch >= 0xB0 && ch <= 0xDF))
                continue;
            line += static_cast<char>(ch);
        }
        std::size_t a = line.find_first_not_of(' ');
        if (a == std::string::npos)
            continue;
        line = line.substr(a, line.find_last_not_of(' ') - a + 1);
        out += (out.empty() ? "" : " ") + line;
    }
    return out;
}

constexpr std::uint8_t NOTE_ATTR = 0x31;  // the viewer's two messages
constexpr std::uint8_t QUESTION_ATTR = 0x74;

// The texts of the message boxes (in attr) that were up when Esc was read.
inline std::vector<std::string> messages_shown(std::uint8_t attr = GEN_MESSAGE_ATTR)
{
    std::vector<std::string> out;
    for (const Shot &s : tap.shots) {
        if (s.key != KEY_ESC)
            continue;
        std::string text = popup_text(s, attr);
        const std::string tail = " Press ESC";
        if (text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0)
            out.push_back(text.substr(0, text.size() - tail.size()));
    }
    return out;
}

// The title of the question on a shot ("" when none is up).
inline std::string question_title(const Shot &s)
{
    const std::string head = "INSTRUCTIONS FOR ";
    for (const std::string &row : s.rows) {
        std::size_t at = row.find(head);
        if (at != std::string::npos) {
            std::string rest = row.substr(at + head.size());
            return rest.substr(0, rest.find(' '));
        }
    }
    return "";
}

// The file names asked about, one per question shown (consecutive reads on
// the same question count once).
inline std::vector<std::string> questions_asked()
{
    std::vector<std::string> out;
    bool up = false;
    for (const Shot &s : tap.shots) {
        std::string title = question_title(s);
        if (!title.empty() && !up)
            out.push_back(title);
        up = !title.empty() && s.key != KEY_ENTER;
    }
    return out;
}

// The answer whose item is highlighted on a shot of the question (either
// format's items), or 0.
inline std::int16_t question_lit(const Shot &s)
{
    static const std::pair<const char *, std::int16_t> items[] = {
        {"COMPILE INTO THE PROJECT LIBRARY", ProjectLibrary},
        {"COMPILE INTO AN EXE FILE", ExeProgram},
        {"VIEW THIS FILE", View},
        {"COMPILE INTO A TEST PROGRAM", TestProgram},
        {"IGNORE THIS FILE", Ignore},
    };
    constexpr char LIT = '\x47';  // the question's attribute, swapped
    for (std::size_t r = 0; r < s.rows.size(); ++r)
        for (const auto &[item, answer] : items) {
            std::size_t at = s.rows[r].find(item);
            if (at != std::string::npos && s.attrs[r][at] == LIT)
                return answer;
        }
    return 0;
}

// Each time a question came up: its title and the answer highlighted then.
inline std::vector<std::pair<std::string, std::int16_t>> questions_started()
{
    std::vector<std::pair<std::string, std::int16_t>> out;
    bool up = false;
    for (const Shot &s : tap.shots) {
        std::string title = question_title(s);
        if (!title.empty() && !up)
            out.emplace_back(title, question_lit(s));
        up = !title.empty() && s.key != KEY_ENTER;
    }
    return out;
}

// The viewer's title and text line i on a shot: a 70 x 19 viewport at (4, 6)
// under a one-line title, trailing blanks dropped.
inline std::string trimmed(const std::string &text)
{
    std::size_t end = text.find_last_not_of(' ');
    return end == std::string::npos ? "" : text.substr(0, end + 1);
}
inline std::string viewer_title(const Shot &s) { return trimmed(s.rows[2].substr(4, 72)); }
inline std::string viewer_line(const Shot &s, std::size_t i) { return trimmed(s.rows[4 + i].substr(6, 70)); }

inline bool was_written(const std::string &text)
{
    for (const std::string &w : tap.written)
        if (w.find(text) != std::string::npos)
            return true;
    return false;
}

// The names of a list's records, joined by commas.
inline std::string names(const FileNode *list)
{
    std::string out;
    for (; list != nullptr; list = list->next)
        out += std::string(list->name) + (list->next != nullptr ? "," : "");
    return out;
}

// Lays down files whose names may hold directories, making those.
inline void lay(const std::vector<std::pair<std::string, std::string>> &files)
{
    for (const auto &[path, text] : files) {
        for (std::size_t slash = path.find('/'); slash != std::string::npos; slash = path.find('/', slash + 1))
            mkdir(path.substr(0, slash).c_str(), 0777);
        put_file(path, text);
    }
}

// Key scripts.
using Keys = std::vector<std::uint16_t>;
inline void keys(const Keys &codes)
{
    for (std::uint16_t k : codes)
        headless_keys({k});
}
inline const Keys ACCEPT_PANEL = {KEY_ESC, KEY_ENTER};  // leave the form, ACCEPT THIS
inline const Keys AS_LIBRARY = {KEY_ENTER};
inline const Keys AS_PROGRAM = {KEY_DOWN, KEY_ENTER};
inline const Keys AS_VIEW = {KEY_DOWN, KEY_DOWN, KEY_ENTER};
inline const Keys AS_IGNORED = {KEY_END, KEY_ENTER};
inline const Keys FINISH = {KEY_ESC, KEY_ESC};  // the final message, the makefile's viewer

inline Keys operator+(Keys a, const Keys &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A whole run of format in a child, with the keys of script and the nth
// allocation of the run failing (0: none): its exit status (128 + n for
// signal n) and what it left on standard error.
inline std::pair<int, std::string> run_in_child_failing(const MakeFormat *format, long nth, const Keys &script)
{
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        int err = open("stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(err, 2);
        alarm(5);  // a run that spins ends by SIGALRM
        keys(script);
        if (nth > 0)
            mem_fail_nth(nth);
        gen_run(format);
        std::exit(0);
    }
    int raw = 0;
    waitpid(pid, &raw, 0);
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw), file_bytes("stderr.txt")};
}

// Answers that do not depend on the item the question starts on.
inline const Keys &answer_keys_from_any(std::int16_t disposition)
{
    static const Keys library = {KEY_HOME, KEY_ENTER};
    static const Keys program = {KEY_HOME, KEY_DOWN, KEY_ENTER};
    return disposition == ProjectLibrary ? library : disposition == ExeProgram ? program : AS_IGNORED;
}

inline const Keys &answer_keys(std::int16_t disposition)
{
    switch (disposition) {
    case ProjectLibrary: return AS_LIBRARY;
    case ExeProgram: return AS_PROGRAM;
    default: return AS_IGNORED;
    }
}

// A whole run in format: the panel accepted, the answers in question order,
// the end.
inline void run_answering(const std::vector<std::int16_t> &answers, const Keys &before = {},
                          const MakeFormat *format = &gen_dos_format)
{
    Keys script = ACCEPT_PANEL + before;
    for (std::int16_t a : answers)
        script = script + answer_keys(a);
    keys(script + FINISH);
    gen_run(format);
}

// For death tests: at exit the child writes the last shot's pop-up text in
// attr to standard error after everything else, as "[box: ...]".
inline std::uint8_t g_exit_box_attr = GEN_MESSAGE_ATTR;
inline void print_last_box()
{
    if (!tap.shots.empty())
        std::fprintf(stderr, "[box: %s]", popup_text(tap.shots.back(), g_exit_box_attr).c_str());
}

class GenDir : public ScratchDir {
protected:
    // The format the fixture resets the run's state to; a fixture of another
    // format sets it before SetUp.
    const MakeFormat *format = &gen_dos_format;

    void SetUp() override
    {
        ScratchDir::SetUp();
        mem_fail_off();
        screen_reset();
        dos_clock_fix(1988, 3, 1, 10, 4, 5);
        gen_reset_state(format);
    }

    void TearDown() override
    {
        gen_reset_state(format);
        dlg_status(nullptr, 0, 0, 0, 0, 0, nullptr);
        scr_drop_all_saved();
        tap.after_read = nullptr;
        dos_clock_unfix();
        ScratchDir::TearDown();
    }
};

// The default-settings header that every makefile dated by the fixture's clock starts with.
inline const char MAKEFILE_HEADER[] =
    "#-------------------> make file by BRAXOL\r\n"
    "#-------------------> Tue Mar 01 10:04:05 1988\r\n"
    "\r\n"
    "COMPILER         = TCC \r\n"
    "LIBRARIAN_NAME   = LIB \r\n"
    "PROJECT_LIBRARY  = PROJLIB.LIB\r\n"
    "EXE_OPTIONS      = -ml -f -N -G -w \r\n"
    "OBJ_OPTIONS      = -c -ml  -f -N -G -w\r\n"
    "LIBRARIAN_SUFFIX = ,,;\r\n"
    "LIBRARIAN_PREFIX = $(LIBRARIAN_NAME)  $(PROJECT_LIBRARY) -+\r\n"
    "LINK_PREFIX      = LINK /NOI /B /I D:C0L.OBJ \r\n"
    "LINK_SUFFIX      = D:SCRN D:EMU D:MATHL D:CL\r\n"
    "\r\n"
    "\r\n";

inline const char MAKEFILE_TRAILER[] =
    "\r\n\r\n\r\n"
    "#------------------> end of makefile by BRAXOL\r\n"
    "\r\n"
    "#------------------> BRAXOL: makefile generator for C sources\r\n"
    "#------------------> BRAXOL: dependencies taken from quoted #include lines\r\n";
