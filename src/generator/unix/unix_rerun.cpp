// The record a makefile of braxol --unix carries for the next run: writing
// its first line and closing lines, reading an existing makefile back in one
// pass (checksum and record together), and the settings and answers kept
// from it.
#include "generator/unix/unix_rerun.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "generator/file_list.h"
#include "generator/format.h"
#include "generator/makefile_bytes.h"
#include "generator/messages.h"
#include "generator/state.h"
#include "generator/unix/unix_targets.h"
#include "platform/dos/entry.h"
#include "platform/dos/file.h"
#include "support/mem.h"

namespace {

// The first line is FIRST_HEAD, the format's number, FIRST_MIDDLE, eight hex
// digits and FIRST_TAIL; the checksum covers every byte after its line end.
const char FIRST_HEAD[] = "# written by braxol --unix: format ";
const char FIRST_MIDDLE[] = ", crc32 ";
const char FIRST_TAIL[] = " of the lines below; it is read again only while unchanged\n";
constexpr std::size_t HEX_DIGITS = 8;

// The record: this line, one line per setting and per answered file, the end.
const char RECORD_START[] = "# braxol --unix starts its next run here from the lines below.";
const char RECORD_SETTING[] = "# setting ";
const char RECORD_FILE[] = "# file ";
const char RECORD_END[] = "# end";

struct SettingKey {
    const char *key;  // the macro's name in the macro block
    char (MakeSettings::*field)[SETTING_CAPACITY];
};

const SettingKey SETTING_KEYS[] = {
    {"EXE_OPTIONS", &MakeSettings::exe_options},           {"OBJ_OPTIONS", &MakeSettings::obj_options},
    {"LINK_PREFIX", &MakeSettings::link_prefix},           {"LINK_SUFFIX", &MakeSettings::link_suffix},
    {"LIBRARIAN_NAME", &MakeSettings::librarian_name},     {"PROJECT_LIBRARY", &MakeSettings::project_library},
    {"LIBRARIAN_PREFIX", &MakeSettings::librarian_prefix}, {"LIBRARIAN_SUFFIX", &MakeSettings::librarian_suffix},
};
constexpr unsigned ALL_SETTINGS = (1u << (sizeof SETTING_KEYS / sizeof SETTING_KEYS[0])) - 1;

const struct {
    const char *word;
    std::int16_t disposition;
} ANSWER_WORDS[] = {{"library", ProjectLibrary}, {"program", ExeProgram}, {"ignored", Ignore}};

constexpr auto CRC_TABLE = [] {
    struct {
        std::uint32_t entry[256];
    } table{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table.entry[n] = c;
    }
    return table;
}();

// The first line as this format writes it, with checksum as its digits.
std::size_t first_line(char *out, std::size_t size, std::uint32_t checksum)
{
    int n = std::snprintf(out, size, "%s%d%s%08x%s", FIRST_HEAD, UNIX_RECORD_FORMAT, FIRST_MIDDLE,
                          static_cast<unsigned>(checksum), FIRST_TAIL);
    return n < 0 ? 0 : static_cast<std::size_t>(n);
}

constexpr std::size_t FIRST_LINE_MAX = 160;

std::size_t first_line_length()
{
    char line[FIRST_LINE_MAX];
    return first_line(line, sizeof line, 0);
}

// Text as one quoted value of a record line: '"' and '\' behind a '\', a
// control byte as \xHH, every other byte as it is.
void write_quoted(MakeOutput *output, const char *text)
{
    char chunk[512];
    std::size_t used = 0;
    chunk[used++] = '"';
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(text); *p != 0; ++p) {
        if (used + 6 >= sizeof chunk) {
            chunk[used] = '\0';
            gen_write(output, chunk);
            used = 0;
        }
        if (*p == '"' || *p == '\\') {
            chunk[used++] = '\\';
            chunk[used++] = static_cast<char>(*p);
        } else if (*p < 0x20 || *p == 0x7F) {
            std::snprintf(chunk + used, 5, "\\x%02X", *p);
            used += 4;
        } else {
            chunk[used++] = static_cast<char>(*p);
        }
    }
    chunk[used++] = '"';
    chunk[used++] = '\n';
    chunk[used] = '\0';
    gen_write(output, chunk);
}

// The inverse of write_quoted: the value that text (the rest of a line)
// holds, in out of size bytes; false when text is not one quoted value or
// the value does not fit.
bool read_quoted(const char *text, char *out, std::size_t size)
{
    if (*text++ != '"')
        return false;
    std::size_t used = 0;
    for (;;) {
        unsigned char c = static_cast<unsigned char>(*text++);
        if (c == '"')
            break;
        if (c == '\0' || c < 0x20 || c == 0x7F)
            return false;
        if (c == '\\') {
            char kind = *text++;
            if (kind == '"' || kind == '\\') {
                c = static_cast<unsigned char>(kind);
            } else if (kind == 'x' && std::isxdigit(static_cast<unsigned char>(text[0])) &&
                       std::isxdigit(static_cast<unsigned char>(text[1]))) {
                char hex[3] = {text[0], text[1], '\0'};
                c = static_cast<unsigned char>(std::strtoul(hex, nullptr, 16));
                text += 2;
                if (c == 0)
                    return false;
            } else {
                return false;
            }
        }
        if (used + 1 >= size)
            return false;
        out[used++] = static_cast<char>(c);
    }
    out[used] = '\0';
    return *text == '\0';
}

// One remembered answer: its name's place in the name block.
struct Answer {
    std::size_t name_at;
    std::int16_t disposition;
};

// The answers of one makefile: names one after another, and the entries.
struct Answers {
    char *names;
    std::size_t names_used;
    std::size_t names_size;
    Answer *entries;
    std::size_t count;
    std::size_t size;
};

void free_answers(Answers *answers)
{
    mem_free(answers->names);
    mem_free(answers->entries);
    *answers = Answers{};
}

// Grows a block to hold at least need units of unit bytes; the run ends for
// want of memory.
void *grown(void *block, std::size_t *size, std::size_t need, std::size_t unit)
{
    if (need <= *size)
        return block;
    std::size_t next = std::max<std::size_t>(need, *size < 64 ? 64 : 2 * *size);
    void *bigger = mem_realloc(block, next * unit);
    if (bigger == nullptr)
        gen_fail("MALLOC ERROR\n", EXIT_NAME_MEMORY);
    *size = next;
    return bigger;
}

void add_answer(Answers *answers, const char *name, std::int16_t disposition)
{
    std::size_t length = std::strlen(name) + 1;
    answers->names =
        static_cast<char *>(grown(answers->names, &answers->names_size, answers->names_used + length, sizeof(char)));
    answers->entries =
        static_cast<Answer *>(grown(answers->entries, &answers->size, answers->count + 1, sizeof(Answer)));
    std::memcpy(answers->names + answers->names_used, name, length);
    answers->entries[answers->count++] = {answers->names_used, disposition};
    answers->names_used += length;
}

// What the last recall took from a makefile.
struct Recall {
    bool have_settings;
    MakeSettings settings;
    Answers answers;  // sorted by name
};
Recall g_recall = {};

// One pass over a makefile: the first line, the checksum of the rest, and
// the record lines as they come.
constexpr std::size_t LINE_MAX = 2048;  // a whole record line: a quoted setting or file name, escaped

struct Reader {
    char first[FIRST_LINE_MAX];
    std::size_t first_length;
    bool first_done;
    std::uint32_t crc;
    char line[LINE_MAX];
    std::size_t length;
    bool overlong;
    bool in_record;
    bool ended;
    bool bad;  // a record line this format does not read
    unsigned settings_seen;
    MakeSettings settings;
    bool remember;
    Answers answers;
};

void record_line(Reader &r)
{
    if (!r.in_record) {
        r.in_record = !r.overlong && std::strcmp(r.line, RECORD_START) == 0;
        return;
    }
    if (r.ended || r.overlong) {
        r.bad = true;
        return;
    }
    if (std::strcmp(r.line, RECORD_END) == 0) {
        r.ended = true;
        return;
    }
    char value[LINE_MAX];
    if (std::strncmp(r.line, RECORD_SETTING, sizeof RECORD_SETTING - 1) == 0) {
        const char *key = r.line + sizeof RECORD_SETTING - 1;
        for (std::size_t i = 0; i < sizeof SETTING_KEYS / sizeof SETTING_KEYS[0]; ++i) {
            std::size_t n = std::strlen(SETTING_KEYS[i].key);
            if (std::strncmp(key, SETTING_KEYS[i].key, n) != 0 || key[n] != ' ')
                continue;
            if ((r.settings_seen & (1u << i)) != 0 || !read_quoted(key + n + 1, value, SETTING_CAPACITY)) {
                r.bad = true;
                return;
            }
            std::strcpy(r.settings.*SETTING_KEYS[i].field, value);
            r.settings_seen |= 1u << i;
            return;
        }
    } else if (std::strncmp(r.line, RECORD_FILE, sizeof RECORD_FILE - 1) == 0) {
        const char *word = r.line + sizeof RECORD_FILE - 1;
        for (const auto &w : ANSWER_WORDS) {
            std::size_t n = std::strlen(w.word);
            if (std::strncmp(word, w.word, n) != 0 || word[n] != ' ')
                continue;
            if (!read_quoted(word + n + 1, value, sizeof value) || value[0] == '\0') {
                r.bad = true;
                return;
            }
            if (r.remember)
                add_answer(&r.answers, value, w.disposition);
            return;
        }
    }
    r.bad = true;
}

// Takes in bytes that follow the first line.
void read_rest(Reader &r, const char *bytes, std::size_t size)
{
    r.crc = gen_crc32(r.crc, bytes, size);
    for (std::size_t i = 0; i < size; ++i) {
        char c = bytes[i];
        if (c != '\n') {
            if (r.length + 1 < sizeof r.line)
                r.line[r.length++] = c;
            else
                r.overlong = true;
            continue;
        }
        r.line[r.length] = '\0';
        record_line(r);
        r.length = 0;
        r.overlong = false;
    }
}

// Takes in a block of the file; false once it is known not to be braxol's.
bool read_block(Reader &r, const char *bytes, std::size_t size)
{
    std::size_t i = 0;
    while (!r.first_done && i < size) {
        char c = bytes[i++];
        if (r.first_length + 1 >= sizeof r.first)
            return false;
        r.first[r.first_length++] = c;
        if (c == '\n') {
            r.first[r.first_length] = '\0';
            r.first_done = true;
        }
    }
    if (!r.first_done)
        return true;
    if (std::strncmp(r.first, FIRST_HEAD, sizeof FIRST_HEAD - 1) != 0)
        return false;
    read_rest(r, bytes + i, size - i);
    return true;
}

// The verdict on a makefile read to its end.
UnixOld judge(Reader &r)
{
    r.first[r.first_length] = '\0';
    if (std::strncmp(r.first, FIRST_HEAD, sizeof FIRST_HEAD - 1) != 0)
        return UnixOld::FOREIGN;
    if (!r.first_done)
        return UnixOld::EDITED;  // cut short within its first line
    const char *p = r.first + sizeof FIRST_HEAD - 1;
    char *end = nullptr;
    long format = std::strtol(p, &end, 10);
    if (end == p || format != UNIX_RECORD_FORMAT)
        return UnixOld::OTHER_FORMAT;
    char wanted[FIRST_LINE_MAX];
    first_line(wanted, sizeof wanted, 0);
    std::size_t at = UNIX_CHECKSUM_AT;
    if (r.first_length != UNIX_FIRST_LINE_LENGTH || std::strncmp(r.first, wanted, at) != 0 ||
        std::strcmp(r.first + at + HEX_DIGITS, wanted + at + HEX_DIGITS) != 0)
        return UnixOld::OTHER_FORMAT;
    std::uint32_t stored = 0;
    for (std::size_t i = at; i < at + HEX_DIGITS; ++i) {
        char c = r.first[i];
        if (!std::isxdigit(static_cast<unsigned char>(c)) || std::isupper(static_cast<unsigned char>(c)))
            return UnixOld::OTHER_FORMAT;
        stored = stored << 4 | static_cast<std::uint32_t>(c <= '9' ? c - '0' : c - 'a' + 10);
    }
    if (stored != r.crc)
        return UnixOld::EDITED;
    if (r.length > 0 && r.in_record)
        r.bad = true;  // a last line without its end
    if (r.bad || !r.ended || r.settings_seen != ALL_SETTINGS)
        return UnixOld::OTHER_FORMAT;
    return UnixOld::OURS;
}

}  // namespace

const std::size_t UNIX_FIRST_LINE_LENGTH = first_line_length();
const std::size_t UNIX_CHECKSUM_AT = UNIX_FIRST_LINE_LENGTH - (sizeof FIRST_TAIL - 1) - HEX_DIGITS;

std::uint32_t gen_crc32(std::uint32_t crc, const void *data, std::size_t size)
{
    const auto *p = static_cast<const unsigned char *>(data);
    crc = ~crc;
    for (std::size_t i = 0; i < size; ++i)
        crc = CRC_TABLE.entry[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

void gen_unix_write_first_line(MakeOutput *output)
{
    char line[FIRST_LINE_MAX];
    first_line(line, sizeof line, 0);
    gen_write(output, line);
}

void gen_unix_write_record(const MakeJob *job, MakeOutput *output)
{
    gen_write(output, "\n");
    gen_write(output, RECORD_START);
    gen_write(output, "\n");
    for (const SettingKey &s : SETTING_KEYS) {
        gen_write(output, RECORD_SETTING);
        gen_write(output, s.key);
        gen_write(output, " ");
        write_quoted(output, job->settings->*s.field);
    }
    for (const FileNode *p = job->inventory; p != nullptr; p = p->next) {
        for (const auto &w : ANSWER_WORDS) {
            if (w.disposition != p->disposition)
                continue;
            gen_write(output, RECORD_FILE);
            gen_write(output, w.word);
            gen_write(output, " ");
            write_quoted(output, gen_open_name(p));
        }
    }
    gen_write(output, RECORD_END);
    gen_write(output, "\n");
}

const char *gen_unix_makefile_here()
{
    for (const char *name : UNIX_MAKEFILE_NAMES)
        if (dos_name_exists(name))
            return name;
    return nullptr;
}

UnixOld gen_unix_examine(const char *name, bool remember)
{
    if (!dos_name_exists(name))
        return UnixOld::ABSENT;
    if (!dos_is_regular(name))
        return UnixOld::NOT_REGULAR;
    int handle = dos_open(name);
    if (handle < 0)
        return UnixOld::UNREADABLE;
    static Reader r;
    r = Reader{};
    r.remember = remember;
    char block[16384];
    long n = 0;
    bool ours = true;
    while (ours && (n = dos_read(handle, block, sizeof block)) > 0)
        ours = read_block(r, block, static_cast<std::size_t>(n));
    dos_close(handle);
    UnixOld verdict = !ours ? UnixOld::FOREIGN : n < 0 ? UnixOld::UNREADABLE : judge(r);
    if (verdict == UnixOld::OURS && remember) {
        gen_unix_forget();
        g_recall.have_settings = true;
        g_recall.settings = r.settings;
        g_recall.answers = r.answers;
        Answers &a = g_recall.answers;
        std::sort(a.entries, a.entries + a.count, [](const Answer &x, const Answer &y) {
            const char *names = g_recall.answers.names;
            return std::strcmp(names + x.name_at, names + y.name_at) < 0;
        });
    } else {
        free_answers(&r.answers);
    }
    r.answers = Answers{};
    return verdict;
}

void gen_unix_recall(MakeSettings *settings, bool from_defaults)
{
    gen_unix_forget();
    const char *name = gen_unix_makefile_here();
    if (from_defaults || name == nullptr || gen_unix_examine(name, true) != UnixOld::OURS)
        return;
    *settings = g_recall.settings;
}

std::int16_t gen_unix_first_answer(const FileNode *record)
{
    const Answers &a = g_recall.answers;
    const char *name = gen_open_name(record);
    const Answer *begin = a.entries;
    const Answer *end = begin + a.count;
    const Answer *at = std::lower_bound(begin, end, name, [](const Answer &x, const char *wanted) {
        return std::strcmp(g_recall.answers.names + x.name_at, wanted) < 0;
    });
    if (at != end && std::strcmp(a.names + at->name_at, name) == 0)
        return at->disposition;
    return record->guess;  // a new file: the scan's guess
}

void gen_unix_forget()
{
    free_answers(&g_recall.answers);
    g_recall.have_settings = false;
}
