// The record a makefile of braxol --unix carries for the next run: writing
// its first line and closing lines, reading an existing makefile back in one
// pass (checksum and record together), and the settings and answers kept
// from it.
#include "generator/unix/unix_rerun.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "generator/file_list.h"
#include "generator/format.h"
#include "generator/makefile_bytes.h"
#include "generator/messages.h"
#include "generator/state.h"
#include "generator/unix/unix_targets.h"
#include "platform/dos/entry.h"
#include "platform/dos/file.h"
#include "support/crc32.h"

namespace {

// The first line is FIRST_HEAD, the format's number, FIRST_MIDDLE, eight hex
// digits and FIRST_TAIL; the checksum covers every byte after its line end.
const char FIRST_HEAD[] = "# written by braxol --unix: format ";
const char FIRST_MIDDLE[] = ", crc32 ";
const char FIRST_TAIL[] = " of the lines below; it is read again only while unchanged\n";
constexpr std::size_t HEX_DIGITS = 8;

// The record: this line, one line per setting, per answered file and per
// name left by an earlier makefile, the end with RECORD_SEAL and the CRC-32
// of the record's lines before it, so that the record can be trusted apart
// from the rest of the file. A record that ends in RECORD_END alone is an
// earlier braxol's, read only while its whole file is unchanged.
const char RECORD_START[] = "# braxol --unix starts its next run here from the lines below.";
const char RECORD_SETTING[] = "# setting ";
const char RECORD_FILE[] = "# file ";
const char RECORD_LEFT[] = "# left ";
const char RECORD_END[] = "# end";
const char RECORD_SEAL[] = " crc32 ";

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
} ANSWER_WORDS[] = {{"library", ProjectLibrary}, {"program", ExeProgram}, {"ignored", Ignore}, {"test", TestProgram}};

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

// Writes text as part of the record, its bytes added to crc.
void write_sealed(MakeOutput *output, std::uint32_t *crc, const char *text)
{
    *crc = crc32_update(*crc, text, std::strlen(text));
    gen_write(output, text);
}

// Text as one quoted value of a record line: '"' and '\' behind a '\', a
// control byte as \xHH, every other byte as it is.
void write_record_value(MakeOutput *output, std::uint32_t *crc, const char *text)
{
    char chunk[512];
    std::size_t used = 0;
    chunk[used++] = '"';
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(text); *p != 0; ++p) {
        if (used + 6 >= sizeof chunk) {
            chunk[used] = '\0';
            write_sealed(output, crc, chunk);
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
    write_sealed(output, crc, chunk);
}

// The inverse of write_record_value: the value that text (the rest of a
// line) holds, in out of size bytes; false when text is not one quoted value
// or the value does not fit.
bool read_record_value(const char *text, char *out, std::size_t size)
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

// Whether the panel shows every byte of a setting: one with a control byte
// could carry a line of its own into the makefile, out of the user's sight,
// so a record holding one is read as damaged.
bool shown_whole(const char *value)
{
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(value); *p != 0; ++p)
        if (*p < 0x20 || *p == 0x7F)
            return false;
    return true;
}

// Adds one answer to recall; the run ends for want of memory.
void add_answer(UnixRecall *recall, const char *name, std::int16_t disposition)
{
    std::size_t length = std::strlen(name) + 1;
    std::size_t at = recall->names.size;
    if (!recall->answers.reserve(recall->answers.size + 1) || !recall->names.append(name, length))
        gen_fail("MALLOC ERROR\n", EXIT_NAME_MEMORY);
    recall->answers[recall->answers.size++] = {at, disposition};
}

// Adds to recall's built names the file's base name (up to its last '.')
// followed by suffix; the run ends for want of memory.
void add_built(UnixRecall *recall, const char *name, const char *suffix)
{
    const char *dot = std::strrchr(name, '.');
    std::size_t len = dot != nullptr ? static_cast<std::size_t>(dot - name) : std::strlen(name);
    std::size_t suffix_len = std::strlen(suffix);
    if (len + suffix_len >= UNIX_NAME_SIZE)
        len = UNIX_NAME_SIZE - 1 - suffix_len;
    if (!recall->built.reserve(recall->built.size + len + suffix_len + 1))
        gen_fail("MALLOC ERROR\n", EXIT_NAME_MEMORY);
    std::memcpy(recall->built.data + recall->built.size, name, len);
    std::memcpy(recall->built.data + recall->built.size + len, suffix, suffix_len + 1);
    recall->built.size += len + suffix_len + 1;
}

// What the makefile built from a file of that disposition.
void add_products(UnixRecall *recall, const char *name, std::int16_t disposition)
{
    if (gen_linked(disposition))
        add_built(recall, name, "");
    if (gen_compiled(disposition))
        for (const char *suffix : UNIX_OBJECT_SUFFIXES)
            add_built(recall, name, suffix);
}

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
    bool bad;                  // a record line this format does not read
    bool after_end;            // a line after the record's end
    std::uint32_t record_crc;  // of the record's lines so far
    bool sealed;               // the end line carries the record's checksum
    bool seal_holds;           // and it is the checksum of the lines before it
    unsigned settings_seen;
    MakeSettings settings;
    UnixRecall *recall;  // where the answers go, or null when they are not wanted
};

// Whether text is the seal of a record whose lines have that checksum.
bool seal_matches(const char *text, std::uint32_t crc)
{
    char wanted[sizeof RECORD_SEAL + HEX_DIGITS];
    std::snprintf(wanted, sizeof wanted, "%s%08x", RECORD_SEAL, static_cast<unsigned>(crc));
    return std::strcmp(text, wanted) == 0;
}

// Takes the record's line into its checksum.
void seal_line(Reader &r)
{
    r.record_crc = crc32_update(r.record_crc, r.line, r.length);
    r.record_crc = crc32_update(r.record_crc, "\n", 1);
}

void record_line(Reader &r)
{
    if (!r.in_record) {
        r.in_record = !r.overlong && std::strcmp(r.line, RECORD_START) == 0;
        if (r.in_record)
            seal_line(r);
        return;
    }
    if (r.ended) {
        r.after_end = true;
        return;
    }
    if (r.overlong) {
        r.bad = true;
        return;
    }
    if (std::strncmp(r.line, RECORD_END, sizeof RECORD_END - 1) == 0) {
        const char *seal = r.line + sizeof RECORD_END - 1;
        if (*seal != '\0') {
            r.sealed = true;
            r.seal_holds = seal_matches(seal, r.record_crc);
            if (!r.seal_holds)
                r.bad = true;
        }
        r.ended = true;
        return;
    }
    seal_line(r);
    char value[LINE_MAX];
    if (std::strncmp(r.line, RECORD_SETTING, sizeof RECORD_SETTING - 1) == 0) {
        const char *key = r.line + sizeof RECORD_SETTING - 1;
        for (std::size_t i = 0; i < sizeof SETTING_KEYS / sizeof SETTING_KEYS[0]; ++i) {
            std::size_t n = std::strlen(SETTING_KEYS[i].key);
            if (std::strncmp(key, SETTING_KEYS[i].key, n) != 0 || key[n] != ' ')
                continue;
            if ((r.settings_seen & (1u << i)) != 0 || !read_record_value(key + n + 1, value, SETTING_CAPACITY) ||
                !shown_whole(value)) {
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
            if (!read_record_value(word + n + 1, value, sizeof value) || value[0] == '\0') {
                r.bad = true;
                return;
            }
            if (r.recall != nullptr) {
                add_answer(r.recall, value, w.disposition);
                add_products(r.recall, value, w.disposition);
            }
            return;
        }
    } else if (std::strncmp(r.line, RECORD_LEFT, sizeof RECORD_LEFT - 1) == 0) {
        if (!read_record_value(r.line + sizeof RECORD_LEFT - 1, value, UNIX_NAME_SIZE) || value[0] == '\0') {
            r.bad = true;
            return;
        }
        if (r.recall != nullptr && !r.recall->built.append(value, std::strlen(value) + 1))
            gen_fail("MALLOC ERROR\n", EXIT_NAME_MEMORY);
        return;
    }
    r.bad = true;
}

// Takes in bytes that follow the first line.
void read_rest(Reader &r, const char *bytes, std::size_t size)
{
    r.crc = crc32_update(r.crc, bytes, size);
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
ExistingMakefile judge(Reader &r)
{
    r.first[r.first_length] = '\0';
    if (std::strncmp(r.first, FIRST_HEAD, sizeof FIRST_HEAD - 1) != 0)
        return ExistingMakefile::FOREIGN;
    if (!r.first_done)
        return ExistingMakefile::EDITED;  // cut short within its first line
    const char *p = r.first + sizeof FIRST_HEAD - 1;
    char *end = nullptr;
    long format = std::strtol(p, &end, 10);
    if (end == p || format != UNIX_RECORD_FORMAT)
        return ExistingMakefile::OTHER_FORMAT;
    char wanted[FIRST_LINE_MAX];
    first_line(wanted, sizeof wanted, 0);
    std::size_t at = UNIX_CHECKSUM_AT;
    if (r.first_length != UNIX_FIRST_LINE_LENGTH || std::strncmp(r.first, wanted, at) != 0 ||
        std::strcmp(r.first + at + HEX_DIGITS, wanted + at + HEX_DIGITS) != 0)
        return ExistingMakefile::OTHER_FORMAT;
    std::uint32_t stored = 0;
    for (std::size_t i = at; i < at + HEX_DIGITS; ++i) {
        char c = r.first[i];
        if (!std::isxdigit(static_cast<unsigned char>(c)) || std::isupper(static_cast<unsigned char>(c)))
            return ExistingMakefile::OTHER_FORMAT;
        stored = stored << 4 | static_cast<std::uint32_t>(c <= '9' ? c - '0' : c - 'a' + 10);
    }
    if (stored != r.crc)
        return ExistingMakefile::EDITED;
    if (r.length > 0 && r.in_record && !r.ended)
        r.bad = true;  // a last line without its end
    if (r.bad || r.after_end || !r.ended || r.settings_seen != ALL_SETTINGS)
        return ExistingMakefile::OTHER_FORMAT;
    return ExistingMakefile::OURS;
}

// Whether the record of a makefile read to its end stands on its own: whole,
// readable, and sealed by a checksum that holds, whatever the rest says.
bool record_intact(const Reader &r)
{
    return r.in_record && r.ended && r.sealed && r.seal_holds && !r.bad && r.settings_seen == ALL_SETTINGS;
}

// What the entry of that name is; with recall, the answers of a makefile
// that is OURS go there, with its settings, and with record_read those of an
// EDITED one whose record is intact, *record_read saying whether they did.
ExistingMakefile examine(const char *name, UnixRecall *recall, bool *record_read)
{
    if (record_read != nullptr)
        *record_read = false;
    if (recall != nullptr)
        gen_unix_forget(recall);
    if (!dos_name_exists(name))
        return ExistingMakefile::ABSENT;
    if (!dos_is_regular(name))
        return ExistingMakefile::NOT_REGULAR;
    int handle = dos_open(name);
    if (handle < 0)
        return ExistingMakefile::UNREADABLE;
    Reader r{};
    r.recall = recall;
    char block[16384];
    long n = 0;
    bool ours = true;
    while (ours && (n = dos_read(handle, block, sizeof block)) > 0)
        ours = read_block(r, block, static_cast<std::size_t>(n));
    dos_close(handle);
    ExistingMakefile verdict = !ours ? ExistingMakefile::FOREIGN : n < 0 ? ExistingMakefile::UNREADABLE : judge(r);
    if (recall == nullptr)
        return verdict;
    bool read = verdict == ExistingMakefile::OURS ||
                (record_read != nullptr && verdict == ExistingMakefile::EDITED && record_intact(r));
    if (!read) {
        gen_unix_forget(recall);
        return verdict;
    }
    if (record_read != nullptr)
        *record_read = true;
    recall->settings = r.settings;
    const char *names = recall->names.data;
    std::sort(recall->answers.data, recall->answers.data + recall->answers.size,
              [names](const UnixAnswer &x, const UnixAnswer &y) {
                  return std::strcmp(names + x.name_at, names + y.name_at) < 0;
              });
    return verdict;
}

}  // namespace

const std::size_t UNIX_FIRST_LINE_LENGTH = first_line_length();
const std::size_t UNIX_CHECKSUM_AT = UNIX_FIRST_LINE_LENGTH - (sizeof FIRST_TAIL - 1) - HEX_DIGITS;

void gen_unix_write_first_line(MakeOutput *output)
{
    char line[FIRST_LINE_MAX];
    first_line(line, sizeof line, 0);
    gen_write(output, line);
}

void gen_unix_write_record(const MakeJob *job, const Grow<char> *left, MakeOutput *output)
{
    std::uint32_t crc = 0;
    gen_write(output, "\n");
    write_sealed(output, &crc, RECORD_START);
    write_sealed(output, &crc, "\n");
    for (const SettingKey &s : SETTING_KEYS) {
        write_sealed(output, &crc, RECORD_SETTING);
        write_sealed(output, &crc, s.key);
        write_sealed(output, &crc, " ");
        write_record_value(output, &crc, job->settings->*s.field);
    }
    for (const FileNode *p = job->inventory; p != nullptr; p = p->next) {
        for (const auto &w : ANSWER_WORDS) {
            if (w.disposition != p->disposition)
                continue;
            write_sealed(output, &crc, RECORD_FILE);
            write_sealed(output, &crc, w.word);
            write_sealed(output, &crc, " ");
            write_record_value(output, &crc, gen_open_name(p));
        }
    }
    for (std::size_t at = 0; left != nullptr && at < left->size; at += std::strlen(left->data + at) + 1) {
        write_sealed(output, &crc, RECORD_LEFT);
        write_record_value(output, &crc, left->data + at);
    }
    char end[sizeof RECORD_END + sizeof RECORD_SEAL + HEX_DIGITS + 1];
    std::snprintf(end, sizeof end, "%s%s%08x\n", RECORD_END, RECORD_SEAL, static_cast<unsigned>(crc));
    gen_write(output, end);
}

const char *gen_unix_makefile_here()
{
    for (const char *name : UNIX_MAKEFILE_NAMES)
        if (dos_name_exists(name))
            return name;
    return nullptr;
}

ExistingMakefile gen_unix_examine(const char *name) { return examine(name, nullptr, nullptr); }

ExistingMakefile gen_unix_read_back(const char *name, UnixRecall *recall, bool *record_read)
{
    return examine(name, recall, record_read);
}

bool gen_unix_newest_numbered(char (&out)[UNIX_RECALL_NAME_SIZE])
{
    out[0] = '\0';
    timespec newest{};
    for (long n = 1; n <= UNIX_LAST_NUMBER; ++n) {
        char name[UNIX_RECALL_NAME_SIZE];
        std::snprintf(name, sizeof name, "Makefile.%ld", n);
        if (!dos_name_exists(name))
            continue;
        struct stat st {};
        int handle = dos_open_regular(name, &st);
        if (handle < 0)
            continue;
        dos_close(handle);
        bool newer = out[0] == '\0' || st.st_mtim.tv_sec > newest.tv_sec ||
                     (st.st_mtim.tv_sec == newest.tv_sec && st.st_mtim.tv_nsec >= newest.tv_nsec);
        if (newer && gen_unix_examine(name) == ExistingMakefile::OURS) {
            std::strcpy(out, name);
            newest = st.st_mtim;
        }
    }
    return out[0] != '\0';
}

void gen_unix_recall(UnixRecall *recall, MakeSettings *settings, bool from_defaults)
{
    gen_unix_forget(recall);
    recall->source = UnixRecordSource::BUILT_IN;
    recall->source_name[0] = '\0';
    recall->numbered[0] = '\0';
    const char *name = gen_unix_makefile_here();
    if (name == nullptr)
        return;
    bool read = false;
    ExistingMakefile kind = gen_unix_read_back(name, recall, &read);
    const char *from = name;
    if (kind == ExistingMakefile::OURS) {
        recall->source = UnixRecordSource::OWN;
    } else if (gen_unix_newest_numbered(recall->numbered)) {
        read = gen_unix_read_back(recall->numbered, recall) == ExistingMakefile::OURS;
        from = recall->numbered;
        recall->source = UnixRecordSource::NUMBERED;
    } else {
        recall->source = UnixRecordSource::EDITED;
    }
    if (!read) {
        gen_unix_forget(recall);
        recall->source = UnixRecordSource::BUILT_IN;
        return;
    }
    std::snprintf(recall->source_name, sizeof recall->source_name, "%s", from);
    if (from_defaults) {
        // Only what that makefile built is kept, for the new one's clean.
        recall->names.release();
        recall->answers.release();
        recall->source = UnixRecordSource::BUILT_IN;
        return;
    }
    *settings = recall->settings;
}

std::int16_t gen_unix_remembered_answer(const UnixRecall *recall, const FileNode *record)
{
    const char *names = recall->names.data;
    const char *name = gen_open_name(record);
    const UnixAnswer *begin = recall->answers.data;
    const UnixAnswer *end = begin + recall->answers.size;
    const UnixAnswer *at = std::lower_bound(begin, end, name, [names](const UnixAnswer &x, const char *wanted) {
        return std::strcmp(names + x.name_at, wanted) < 0;
    });
    if (at != end && std::strcmp(names + at->name_at, name) == 0)
        return at->disposition;
    return 0;
}

std::int16_t gen_unix_first_answer(const UnixRecall *recall, const FileNode *record)
{
    std::int16_t remembered = gen_unix_remembered_answer(recall, record);
    return remembered != 0 ? remembered : record->guess;  // a new file: the scan's guess
}

void gen_unix_forget(UnixRecall *recall)
{
    recall->names.release();
    recall->answers.release();
    recall->built.release();
}
