// compile_commands.json: the compile rule's words as make and the shell make
// them of the settings and the environment, the JSON bytes of the entries
// (written twice, once for their checksum while the makefile is written and
// once to the file), the makefile's own target that writes them again, and
// the placing of the file beside the makefile.
#include "generator/unix/unix_compdb.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "generator/file_list.h"
#include "generator/format.h"
#include "generator/makefile_bytes.h"
#include "generator/messages.h"
#include "generator/state.h"
#include "generator/unix/unix_rerun.h"
#include "generator/unix/unix_same.h"
#include "generator/unix/unix_targets.h"
#include "platform/dos/entry.h"
#include "platform/dos/file.h"
#include "platform/dos/process.h"
#include "support/crc32.h"
#include "support/grow.h"

namespace {

const char COMPDB[] = "compile_commands.json";
// The comment line before the target; the makefile's checksum covers it, so
// a makefile read back unchanged names the file its run wrote.
const char MARK[] = "# compile_commands.json, for clangd and the editors that read it: braxol wrote it with crc32 ";
constexpr int TEMP_TRIES = 100;
constexpr int DEPTH_MAX = 16;            // make variables within make variables
constexpr std::int16_t NOTE_WIDTH = 40;  // the message box of what is said of the file

// What the rule's words are made of: make's variables, then the shell's words.
struct Words {
    Grow<char> text;  // the expanded command text, then the words, each with its NUL
    std::size_t count;
    const char *why;    // why braxol cannot tell the words, or null
    char why_name[64];  // the variable a reason names
};

void need(bool grown)
{
    if (!grown)
        gen_fail("MALLOC ERROR\n", EXIT_NAME_MEMORY);
}

void add(Grow<char> &out, char c) { need(out.push(c)); }

// The macro block's value of name (the makefile's own variables), or null.
const char *block_value(const MakeSettings *s, const char *name, std::size_t length)
{
    const struct {
        const char *name;
        const char *value;
    } block[] = {
        {"CC", "cc"},
        {"LIBRARIAN_NAME", s->librarian_name},
        {"PROJECT_LIBRARY", s->project_library},
        {"EXE_OPTIONS", s->exe_options},
        {"OBJ_OPTIONS", s->obj_options},
        {"LIBRARIAN_SUFFIX", s->librarian_suffix},
        {"LIBRARIAN_PREFIX", s->librarian_prefix},
        {"LINK_PREFIX", s->link_prefix},
        {"LINK_SUFFIX", s->link_suffix},
        {"SHELL", "/bin/sh"},
        {"prefix", "/usr/local"},
        {"exec_prefix", "$(prefix)"},
        {"bindir", "$(exec_prefix)/bin"},
        {"INSTALL", "install"},
        {"INSTALL_PROGRAM", "$(INSTALL)"},
    };
    for (const auto &b : block)
        if (std::strlen(b.name) == length && std::strncmp(b.name, name, length) == 0)
            return b.value;
    return nullptr;
}

bool refuse(Words &w, const char *why)
{
    if (w.why == nullptr)
        w.why = why;
    return false;
}

// Appends text as make expands it in the compile rule: "$$" as '$', $(NAME)
// and ${NAME} from the macro block or else the environment, each expanded
// in turn. Text from the makefile itself (the block) must not hold a '#',
// which make reads as a comment, nor end in a '\'. False, with the reason,
// for anything else: make's functions, its automatic variables, a variable
// neither the block nor the environment holds (make's built-in ones differ
// from make to make).
bool make_expand(Words &w, const MakeSettings *s, const char *text, bool from_makefile, int depth)
{
    if (depth > DEPTH_MAX)
        return refuse(w, "a make variable that names itself");
    std::size_t length = std::strlen(text);
    if (from_makefile && std::strchr(text, '#') != nullptr)
        return refuse(w, "a # that make reads as a comment");
    if (from_makefile && length > 0 && text[length - 1] == '\\')
        return refuse(w, "a \\ at its end, which joins lines for make");
    for (const char *p = text; *p != '\0'; ++p) {
        if (*p != '$') {
            add(w.text, *p);
            continue;
        }
        char open = p[1];
        if (open == '$') {
            add(w.text, '$');
            ++p;
            continue;
        }
        if (open != '(' && open != '{')
            return refuse(w, "a $ that make expands by itself");
        const char *name = p + 2;
        std::size_t n = std::strspn(name, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_");
        if (n == 0 || n >= sizeof w.why_name || name[n] != (open == '(' ? ')' : '}'))
            return refuse(w, "a make function or substitution");
        const char *value = block_value(s, name, n);
        bool block = value != nullptr;
        std::memcpy(w.why_name, name, n);
        w.why_name[n] = '\0';
        if (!block)
            value = std::getenv(w.why_name);
        if (value == nullptr)
            return refuse(w, "a make variable braxol cannot see");
        if (!make_expand(w, s, value, block, depth + 1))
            return false;
        p = name + n;
    }
    return true;
}

// Splits w.text as the shell reads a command line, into words after it,
// for what braxol's settings and the environment can hold: blanks between
// words, single and double quotes, backslashes. False, with the reason, for
// anything the shell would expand, glob, run or cut there.
bool shell_split(Words &w)
{
    std::size_t end = w.text.size;
    bool in_word = false;
    if (std::memchr(w.text.data, '\n', end) != nullptr)
        return refuse(w, "a line end");
    for (std::size_t i = 0; i < end; ++i) {
        char c = w.text[i];
        if (c == ' ' || c == '\t') {
            if (in_word) {
                add(w.text, '\0');
                ++w.count;
                in_word = false;
            }
            continue;
        }
        if (!in_word && (c == '#' || c == '~'))
            return refuse(w, c == '#' ? "a # that starts a comment for the shell" : "a ~ the shell expands");
        in_word = true;
        if (c == '\'') {
            for (++i; i < end && w.text[i] != '\''; ++i)
                add(w.text, w.text[i]);
            if (i == end)
                return refuse(w, "a quote that is not closed");
        } else if (c == '"') {
            for (++i; i < end && w.text[i] != '"'; ++i) {
                char d = w.text[i];
                if (d == '$' || d == '`')
                    return refuse(w, "a $ or ` the shell expands");
                if (d == '\\' && i + 1 < end && std::strchr("$`\"\\", w.text[i + 1]) != nullptr)
                    d = w.text[++i];
                add(w.text, d);
            }
            if (i == end)
                return refuse(w, "a quote that is not closed");
        } else if (c == '\\') {
            if (i + 1 == end)
                return refuse(w, "a \\ at the end");
            add(w.text, w.text[++i]);
        } else if (c == '$' || c == '`') {
            return refuse(w, "a $ or ` the shell expands");
        } else if (std::strchr("*?[", c) != nullptr) {
            return refuse(w, "a wildcard the shell expands");
        } else if (std::strchr("|&;<>()", c) != nullptr) {
            return refuse(w, "a sign that ends the command for the shell");
        } else {
            add(w.text, c);
        }
    }
    if (in_word) {
        add(w.text, '\0');
        ++w.count;
    }
    // The words alone, at the start.
    std::memmove(w.text.data, w.text.data + end, w.text.size - end);
    w.text.size -= end;
    return true;
}

// The compile rule's words before "-o": CC, OBJ_OPTIONS, CPPFLAGS, CFLAGS,
// as the rule's command line gives them to the shell.
bool compiler_words(Words &w, const MakeSettings *s)
{
    if (!make_expand(w, s, "$(CC) $(OBJ_OPTIONS) ", true, 0))
        return false;
    for (const char *name : {"CPPFLAGS", "CFLAGS"}) {
        const char *value = std::getenv(name);
        if (value == nullptr)
            continue;
        std::snprintf(w.why_name, sizeof w.why_name, "%s", name);
        if (!make_expand(w, s, value, false, 1))
            return false;
        add(w.text, ' ');
    }
    w.why_name[0] = '\0';
    return shell_split(w);
}

// Where the JSON bytes go: always into a CRC-32, into a file as well when
// file is open.
struct Sink {
    int file = -1;
    std::uint32_t crc = 0;
    bool failed = false;
    char block[4096];
    std::size_t used = 0;
};

void flush(Sink &out)
{
    out.crc = crc32_update(out.crc, out.block, out.used);
    if (out.file >= 0 && !out.failed && dos_write(out.file, out.block, out.used) != static_cast<long>(out.used))
        out.failed = true;
    out.used = 0;
}

void put(Sink &out, const char *text, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i) {
        if (out.used == sizeof out.block)
            flush(out);
        out.block[out.used++] = text[i];
    }
}

void put(Sink &out, const char *text) { put(out, text, std::strlen(text)); }

// The length of the valid UTF-8 sequence at p (n bytes left), or 0.
std::size_t utf8_length(const unsigned char *p, std::size_t n)
{
    unsigned char b = p[0];
    std::size_t more = b >= 0xC2 && b <= 0xDF ? 1 : b >= 0xE0 && b <= 0xEF ? 2 : b >= 0xF0 && b <= 0xF4 ? 3 : 0;
    if (more == 0 || more >= n)
        return 0;
    for (std::size_t j = 1; j <= more; ++j) {
        unsigned lo = 0x80;
        unsigned hi = 0xBF;
        if (j == 1) {
            lo = b == 0xE0 ? 0xA0 : b == 0xF0 ? 0x90 : lo;
            hi = b == 0xED ? 0x9F : b == 0xF4 ? 0x8F : hi;
        }
        if (p[j] < lo || p[j] > hi)
            return 0;
    }
    return more + 1;
}

// text as a JSON string, as the header says.
void put_string(Sink &out, const char *text)
{
    put(out, "\"");
    const auto *p = reinterpret_cast<const unsigned char *>(text);
    std::size_t n = std::strlen(text);
    char escape[8];
    for (std::size_t i = 0; i < n; ++i) {
        unsigned char b = p[i];
        if (b == '"' || b == '\\') {
            escape[0] = '\\';
            escape[1] = static_cast<char>(b);
            put(out, escape, 2);
        } else if (b < 0x20 || b == 0x7F) {
            std::snprintf(escape, sizeof escape, "\\u%04x", b);
            put(out, escape);
        } else if (b < 0x80) {
            put(out, text + i, 1);
        } else if (std::size_t length = utf8_length(p + i, n - i); length > 0) {
            put(out, text + i, length);
            i += length - 1;
        } else {
            std::snprintf(escape, sizeof escape, "\\udc%02x", b);
            put(out, escape);
        }
    }
    put(out, "\"");
}

// Whether the compiler takes the file as C by its name alone, as the
// compile rule decides it: only ".c" does.
bool named_as_c(const char *name)
{
    std::size_t len = std::strlen(name);
    return len > 2 && std::strcmp(name + len - 2, ".c") == 0;
}

// name as a word of the command line: behind "./" when it starts with '-'.
void put_command_string(Sink &out, const char *name)
{
    if (name[0] != '-') {
        put_string(out, name);
        return;
    }
    char word[UNIX_NAME_SIZE + 2] = "./";
    std::snprintf(word + 2, sizeof word - 2, "%s", name);
    put_string(out, word);
}

// The whole file: one entry per compiled source, in inventory order; none
// when the words or the directory cannot be had (the note says why).
void write_json(Sink &out, const UnixCompdb *compdb)
{
    put(out, "[\n");
    bool first = true;
    char object[UNIX_NAME_SIZE];
    for (const FileNode *p = compdb->inventory; compdb->note[0] == '\0' && p != nullptr; p = p->next) {
        if (!gen_compiled(p->disposition))
            continue;
        const char *source = gen_open_name(p);
        gen_unix_target_name(p, ".o", object);
        put(out, first ? "{\"directory\": " : ",\n{\"directory\": ");
        first = false;
        put_string(out, compdb->directory);
        put(out, ", \"file\": ");
        put_string(out, source);
        put(out, ", \"output\": ");
        put_string(out, object);
        put(out, ", \"arguments\": [");
        const char *word = compdb->words.data;
        for (std::size_t i = 0; i < compdb->word_count; ++i, word += std::strlen(word) + 1) {
            put_string(out, word);
            put(out, ", ");
        }
        put(out, "\"-o\", ");
        put_command_string(out, object);
        put(out, named_as_c(source) ? ", " : ", \"-x\", \"c\", ");
        put_command_string(out, source);
        put(out, "]}");
    }
    put(out, first ? "]\n" : "\n]\n");
    flush(out);
}

// Finds the compile rule's words and the directory, once; the note says
// why there are no entries when either cannot be had.
void find_words(UnixCompdb *compdb)
{
    Words words{};
    compdb->note[0] = '\0';
    if (::getcwd(compdb->directory, sizeof compdb->directory) == nullptr) {
        std::snprintf(compdb->note, sizeof compdb->note, "%s lists no files: the directory's name cannot be had.",
                      COMPDB);
    } else if (!compiler_words(words, compdb->settings)) {
        std::snprintf(compdb->note, sizeof compdb->note,
                      "%s lists no files: braxol cannot tell the compiler's words (%s%s%s); "
                      "make %s writes it as the shell splits them.",
                      COMPDB, words.why, words.why_name[0] != '\0' ? " in " : "", words.why_name, COMPDB);
        words.text.release();
        words.count = 0;
    }
    compdb->words.release();
    compdb->words = words.text;
    compdb->word_count = words.count;
}

// The CRC-32 of the regular file of that name; false when it cannot be read.
bool file_crc(const char *name, std::uint32_t *crc)
{
    int handle = dos_open(name);
    if (handle < 0)
        return false;
    char block[16384];
    long n = 0;
    *crc = 0;
    while ((n = dos_read(handle, block, sizeof block)) > 0)
        *crc = crc32_update(*crc, block, static_cast<std::size_t>(n));
    dos_close(handle);
    return n == 0;
}

// The CRC-32 that the makefile make reads here names for the file, when
// braxol wrote that makefile and it is unchanged.
bool recorded_crc(std::uint32_t *crc)
{
    const char *makefile = gen_unix_makefile_here();
    if (makefile == nullptr || gen_unix_examine(makefile) != ExistingMakefile::OURS)
        return false;
    int handle = dos_open(makefile);
    if (handle < 0)
        return false;
    char line[sizeof MARK + 16];
    std::size_t used = 0;
    bool found = false;
    char block[16384];
    long n = 0;
    while (!found && (n = dos_read(handle, block, sizeof block)) > 0) {
        for (long i = 0; i < n && !found; ++i) {
            if (block[i] != '\n') {
                if (used + 1 < sizeof line)
                    line[used++] = block[i];
                continue;
            }
            line[used] = '\0';
            used = 0;
            char *end = nullptr;
            if (std::strncmp(line, MARK, sizeof MARK - 1) == 0) {
                unsigned long value = std::strtoul(line + sizeof MARK - 1, &end, 16);
                found = end == line + sizeof MARK - 1 + 8 && *end == '\0';
                *crc = static_cast<std::uint32_t>(value);
            }
        }
    }
    dos_close(handle);
    return found;
}

// The program make compile_commands.json runs: awk (on bytes, in the C
// locale) writes the same bytes as write_json, from its arguments: the
// directory, the count of sources, three words for each (the object and the
// source as the compile rule names them, c or x for a name the compiler
// takes as C or not) and then the compiler's words. Each line holds whole
// statements, since make joins the lines with a blank.
const char AWK_PROGRAM[] =
    "# The program that make compile_commands.json runs with awk.\n"
    "COMPILE_COMMANDS_AWK = \\\n"
    "  function esc(s,  r, i, n, b, c, k, j, d, lo, hi, ok) { r = \"\"; n = length(s); \\\n"
    "    for (i = 1; i <= n; i++) { c = substr(s, i, 1); b = ord[c]; \\\n"
    "      if (c == \"\\\"\" || c == \"\\\\\") { r = r \"\\\\\" c; } \\\n"
    "      else if (b < 32 || b == 127) { r = r sprintf(\"\\\\u%04x\", b); } \\\n"
    "      else if (b < 128) { r = r c; } \\\n"
    "      else { k = (b >= 194 && b <= 223) ? 1 : (b >= 224 && b <= 239) ? 2 : (b >= 240 && b <= 244) ? 3 : 0; \\\n"
    "        ok = (k > 0 && i + k <= n); \\\n"
    "        for (j = 1; ok && j <= k; j++) { d = ord[substr(s, i + j, 1)]; lo = 128; hi = 191; \\\n"
    "          if (j == 1 && b == 224) { lo = 160; } if (j == 1 && b == 240) { lo = 144; } \\\n"
    "          if (j == 1 && b == 237) { hi = 159; } if (j == 1 && b == 244) { hi = 143; } \\\n"
    "          if (d < lo || d > hi) { ok = 0; } } \\\n"
    "        if (ok) { r = r substr(s, i, k + 1); i += k; } else { r = r sprintf(\"\\\\udc%02x\", b); } } } \\\n"
    "    return \"\\\"\" r \"\\\"\"; } \\\n"
    "  function plain(s) { return (substr(s, 1, 2) == \"./\") ? substr(s, 3) : s; } \\\n"
    "  BEGIN { for (i = 1; i < 256; i++) { ord[sprintf(\"%c\", i)] = i; } \\\n"
    "    dir = esc(ARGV[1]); n = ARGV[2] + 0; cmd = \"\"; \\\n"
    "    for (i = 3 + 3 * n; i < ARGC; i++) { cmd = cmd esc(ARGV[i]) \", \"; } \\\n"
    "    printf \"[\\n\"; \\\n"
    "    for (i = 0; i < n; i++) { o = ARGV[3 + 3 * i]; f = ARGV[4 + 3 * i]; \\\n"
    "      printf \"%s{\\\"directory\\\": %s, \\\"file\\\": %s, \\\"output\\\": %s, \\\"arguments\\\": [%s\\\"-o\\\", "
    "%s, %s%s]}\", \\\n"
    "        ((i > 0) ? \",\\n\" : \"\"), dir, esc(plain(f)), esc(plain(o)), cmd, esc(o), \\\n"
    "        ((ARGV[5 + 3 * i] == \"x\") ? \"\\\"-x\\\", \\\"c\\\", \" : \"\"), esc(f); } \\\n"
    "    printf \"%s]\\n\", ((n > 0) ? \"\\n\" : \"\"); exit; }\n"
    "\n";

// Whether braxol may write over what is there: nothing, or the file whose
// checksum the makefile make reads here records (braxol wrote it, and it
// is unchanged). Else note says why it is left alone.
bool replaceable(UnixCompdb *compdb, bool there)
{
    if (!there)
        return true;
    std::uint32_t found = 0;
    std::uint32_t recorded = 0;
    if (!dos_is_regular(COMPDB))
        std::snprintf(compdb->note, sizeof compdb->note, "%s is not a plain file and is left alone.", COMPDB);
    else if (file_crc(COMPDB, &found) && recorded_crc(&recorded) && recorded == found)
        return true;
    else
        std::snprintf(compdb->note, sizeof compdb->note,
                      "%s is not the one braxol wrote and is left alone: make %s writes it.", COMPDB, COMPDB);
    return false;
}

}  // namespace

void gen_unix_place_compdb(UnixCompdb *compdb)
{
    if (compdb->settings == nullptr)
        return;
    // From the temporary file's creation to its rename, an ending signal
    // waits: the one name the way out removes is the makefile's.
    dos_hold_ending_signals(true);
    bool there = dos_name_exists(COMPDB);
    if (!replaceable(compdb, there)) {
        dos_hold_ending_signals(false);
        return;
    }
    char temp[64];
    int handle = -1;
    for (int n = 1; n <= TEMP_TRIES && handle < 0; ++n) {
        std::snprintf(temp, sizeof temp, ".braxol-%ld-%d.json.tmp", dos_process_id(), n);
        handle = dos_create_new(temp);
        if (handle < 0 && errno != EEXIST)
            break;
    }
    if (handle < 0) {
        dos_hold_ending_signals(false);
        gen_abort("OPEN ERROR\n");
    }
    Sink sink;
    sink.file = handle;
    write_json(sink, compdb);
    bool failed = sink.failed || dos_sync(handle) != 0;  // on the disk before it has its name
    failed = dos_close(handle) != 0 || failed;
    // The same bytes as the file in place: that one stays, its time and all.
    bool same = !failed && there && gen_unix_same_files(temp, COMPDB);
    if (!failed && !same)
        failed = there ? dos_rename(temp, COMPDB) != 0 : dos_rename_new(temp, COMPDB) != 0;
    int error = errno;
    bool taken = failed && !there && error == EEXIST;
    if (failed || same)
        dos_unlink(temp);
    dos_hold_ending_signals(false);
    if (taken) {
        std::snprintf(compdb->note, sizeof compdb->note, "%s was made while braxol ran and is left alone.", COMPDB);
    } else if (failed) {
        char text[GEN_MESSAGE_SIZE];
        std::snprintf(text, sizeof text, "WRITE ERROR on %s: it is left as it was (%s).", COMPDB, std::strerror(error));
        gen_fail(text, EXIT_WRITE_ERROR);
    }
}

void gen_unix_tell_compdb(const UnixCompdb *compdb)
{
    // The name is wider than the message box the final message comes in.
    if (compdb->settings != nullptr && compdb->note[0] != '\0')
        gen_message(compdb->note, NOTE_WIDTH);
}

void gen_unix_write_compdb_target(UnixCompdb *compdb, const MakeJob *job, MakeOutput *output,
                                  void (*write_word)(MakeOutput *, const char *))
{
    compdb->settings = job->settings;
    compdb->inventory = job->inventory;
    find_words(compdb);
    Sink sink;
    write_json(sink, compdb);
    compdb->crc = sink.crc;

    gen_write(output, AWK_PROGRAM);
    char line[sizeof MARK + 64];
    std::snprintf(line, sizeof line, "%s%08x\n", MARK, static_cast<unsigned>(compdb->crc));
    gen_write(output, line);
    gen_write(output,
              "# make compile_commands.json writes it again from CC, OBJ_OPTIONS, CPPFLAGS\n"
              "# and CFLAGS as make has them (make compile_commands.json CC=clang).\n"
              "compile_commands.json:\n"
              "\t@set -- $(CC) $(OBJ_OPTIONS) $(CPPFLAGS) $(CFLAGS); \\\n"
              "\ttmp=.compile_commands.json.$$$$; trap 'rm -f \"$$tmp\"; exit 1' 1 2 15; \\\n"
              "\tif LC_ALL=C awk '$(COMPILE_COMMANDS_AWK)' \"$$(pwd -P)\" ");
    int compiled = 0;
    for (const FileNode *p = job->inventory; p != nullptr; p = p->next)
        compiled += gen_compiled(p->disposition) ? 1 : 0;
    char count[32];
    std::snprintf(count, sizeof count, "%d", compiled);
    gen_write(output, count);
    gen_write(output, " \\\n");
    char object[UNIX_NAME_SIZE];
    for (const FileNode *p = job->inventory; p != nullptr; p = p->next) {
        if (!gen_compiled(p->disposition))
            continue;
        const char *source = gen_open_name(p);
        gen_unix_target_name(p, ".o", object);
        gen_write(output, "\t  ");
        write_word(output, object);
        gen_write(output, " ");
        write_word(output, source);
        gen_write(output, named_as_c(source) ? " c \\\n" : " x \\\n");
    }
    gen_write(output,
              "\t  \"$$@\" >\"$$tmp\"; then mv -f \"$$tmp\" compile_commands.json; \\\n"
              "\telse rm -f \"$$tmp\"; exit 1; fi\n\n");
}

void gen_unix_compdb_release(UnixCompdb *compdb) { compdb->words.release(); }
