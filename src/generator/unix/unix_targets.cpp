// The targets of the makefile for make on Unix: the rule for names make can
// carry and how they are written, the program and object names, the check of
// every compiled file's targets against the makefile's own and those of the
// files before it, and the files its rules must leave out.
#include "generator/unix/unix_targets.h"

#include <cstdio>
#include <cstring>

#include "generator/file_list.h"
#include "generator/makefile_bytes.h"
#include "generator/messages.h"
#include "generator/state.h"
#include "generator/unix/unix_deps.h"
#include "support/grow.h"

namespace {

// What GNU make 4.3 and BSD make (Debian's bmake 20200710) read, tried with
// each byte in a target and in a prerequisite of a rule; a recipe is shell
// text, where every name is quoted for sh instead.
//
//   byte   GNU make                BSD make                    written
//   blank  "\ "                   no spelling: it splits      refused
//   #      "\#"                   "\#"                       "\#"
//   $      "$$"                    no spelling: "$$" is        refused
//                                  expanded a second time
//   :      "\:"                   none in a target; as it is  refused
//                                  in a prerequisite ("\:"
//                                  keeps the backslash)
//   %      as it is in a           as it is ("\%" keeps the   a prerequisite as
//          prerequisite; a target  backslash)                  it is; a target
//          is a pattern ("\%"                                 refused
//          keeps the backslash)
//   ; =    no spelling             no spelling                 refused
//
// Bytes below 0x20 and 0x7F end or split a line to both, and the signs of
// SIGNS each mean something in a rule to one of them.
struct Sign {
    const char *bytes;
    const char *why;
};
const Sign SIGNS[] = {
    {" ", "BSD make cannot read a blank in a name"},
    {"$", "BSD make cannot read a $ in a name"},
    {":", "GNU make and BSD make cannot read one spelling of :"},
    {";=", "make cannot read ; or = in a name"},
    {"*?[]{}", "make reads * ? [ ] { } as wildcards"},
    {"()", "make reads ( ) as an archive member"},
    {"\\", "make reads \\ as an escape"},
    {"!|&", "make reads ! | & as operators"},
};
const char CONTROL[] = "make cannot read a control byte in a name";
const char HOME[] = "GNU make reads a leading ~ as a home directory";
const char PATTERN[] = "GNU make reads a target with % as a pattern";
const char SPECIAL[] = "make reads a target starting with . as a special one";

// Targets the makefile writes, and names GNU make cannot take as the first
// program of all; the names make reads by itself are taken as well.
const char *const RESERVED[] = {"all",    "check",   "clean",    "compile_commands.json",
                                "define", "install", "undefine", "uninstall"};

// Two names as shown, each '@' in them doubled, and the words around them.
constexpr std::size_t MESSAGE_SIZE = 4 * GEN_SHOWN_NAME_MAX + 64;

// Whether name ends in ".c" or ".h", in either case.
bool named_as_source(const char *name)
{
    std::size_t len = std::strlen(name);
    return len > 2 && name[len - 2] == '.' && std::strchr("cChH", name[len - 1]) != nullptr;
}

// Whether text, without the blanks around it, is name.
bool same_as_setting(const char *name, const char *text)
{
    while (*text == ' ')
        ++text;
    std::size_t len = std::strlen(text);
    while (len > 0 && text[len - 1] == ' ')
        --len;
    return len == std::strlen(name) && std::strncmp(name, text, len) == 0;
}

// Whether a record before record in the inventory, still compiled, has name
// as its object or its program.
bool claimed_before(const FileNode *inventory, const FileNode *record, const char *name)
{
    char target[UNIX_NAME_SIZE];
    for (const FileNode *p = inventory; p != record; p = p->next) {
        if (!gen_compiled(p->disposition))
            continue;
        gen_unix_target_name(p, ".o", target);
        if (std::strcmp(target, name) == 0)
            return true;
        if (gen_linked(p->disposition)) {
            gen_unix_target_name(p, "", target);
            if (std::strcmp(target, name) == 0)
                return true;
        }
    }
    return false;
}

// What the check compares each target with.
struct Taken {
    const MakeSettings *settings;
    const MakeOutput *output;
    const FileNode *inventory;
    bool library;  // some file is a library member
};

bool taken(const Taken &by, const FileNode *record, const char *name)
{
    for (const char *reserved : RESERVED)
        if (std::strcmp(name, reserved) == 0)
            return true;
    for (const char *makefile : UNIX_MAKEFILE_NAMES)
        if (std::strcmp(name, makefile) == 0)
            return true;
    return std::strcmp(name, by.output->name) == 0 ||
           (by.library && same_as_setting(name, by.settings->project_library)) ||
           claimed_before(by.inventory, record, name);
}

// Takes back the record's disposition: make would read its target as more
// than a name.
void refuse_target(FileNode *record, const char *why)
{
    char message[MESSAGE_SIZE + 128];
    gen_compose(message, sizeof message, "%s: its target cannot be written", gen_open_name(record));
    std::size_t used = std::strlen(message);
    std::snprintf(message + used, sizeof message - used, " (%s), ignored", why);
    gen_message(message);
    record->disposition = Ignore;
}

void refuse(FileNode *record, const char *target)
{
    char message[MESSAGE_SIZE];
    gen_compose(message, sizeof message, "%s: target ", gen_open_name(record));
    std::size_t used = std::strlen(message);
    gen_compose(message + used, sizeof message - used, "%s is taken, ignored", target);
    gen_message(message);
    record->disposition = Ignore;
}

// Each file a compiled file includes that make cannot carry, named once in a
// message; shown holds those named so far (paths of the closure, one string
// each).
struct LeftOut {
    const FileNode *record;
    Grow<const char *> shown;
};

void note_left_out(const char *path, void *data)
{
    auto *left = static_cast<LeftOut *>(data);
    const char *why = gen_unix_name_refusal(path, false);
    if (why == nullptr)
        return;
    for (std::size_t i = 0; i < left->shown.size; ++i)
        if (left->shown[i] == path)
            return;
    if (!left->shown.push(path)) {
        left->shown.release();
        gen_fail("MALLOC ERROR\n", EXIT_NODE_MEMORY);
    }
    char message[MESSAGE_SIZE + 128];
    gen_compose(message, sizeof message, "%s: ", gen_open_name(left->record));
    std::size_t used = std::strlen(message);
    gen_compose(message + used, sizeof message - used, "%s is left out of its dependencies", path);
    used = std::strlen(message);
    std::snprintf(message + used, sizeof message - used, " (%s)", why);
    gen_message(message);
}

void show_left_out(UnixDeps *deps, const FileNode *inventory)
{
    LeftOut left{nullptr, {}};
    for (const FileNode *p = inventory; p != nullptr; p = p->next) {
        if (!gen_compiled(p->disposition))
            continue;
        left.record = p;
        unix_deps_each(deps, p->deps_index, note_left_out, &left);
    }
    left.shown.release();
}

}  // namespace

const char *gen_unix_name_refusal(const char *name, bool target)
{
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(name); *p != 0; ++p)
        if (*p < 0x20 || *p == 0x7F)
            return CONTROL;
    for (const Sign &sign : SIGNS)
        if (std::strpbrk(name, sign.bytes) != nullptr)
            return sign.why;
    if (name[0] == '~')
        return HOME;
    if (target && std::strchr(name, '%') != nullptr)
        return PATTERN;
    if (target && name[0] == '.')
        return SPECIAL;
    return nullptr;
}

const char *gen_unix_unusable_source(const char *name)
{
    // A header is mostly a prerequisite; one given a role has its target
    // checked after the questions.
    std::size_t len = std::strlen(name);
    bool header = len > 2 && name[len - 2] == '.' && (name[len - 1] == 'h' || name[len - 1] == 'H');
    if (const char *why = gen_unix_name_refusal(name, !header))
        return why;
    return header && name[0] == '.' ? SPECIAL : nullptr;
}

void gen_unix_write_name(MakeOutput *output, const char *name)
{
    char chunk[2 * UNIX_NAME_SIZE];
    std::size_t used = 0;
    for (const char *p = name; *p != '\0'; ++p) {
        if (used + 3 >= sizeof chunk) {
            chunk[used] = '\0';
            gen_write(output, chunk);
            used = 0;
        }
        if (*p == '#')
            chunk[used++] = '\\';
        chunk[used++] = *p;
    }
    chunk[used] = '\0';
    gen_write(output, chunk);
}

void gen_unix_target_name(const FileNode *record, const char *suffix, char *out)
{
    const char *name = gen_open_name(record);
    const char *dot = std::strrchr(name, '.');
    std::size_t len = dot != nullptr ? static_cast<std::size_t>(dot - name) : std::strlen(name);
    std::size_t suffix_len = std::strlen(suffix);
    if (len + suffix_len >= UNIX_NAME_SIZE)
        len = UNIX_NAME_SIZE - 1 - suffix_len;
    std::memcpy(out, name, len);  // NOLINT(bugprone-not-null-terminated-result): the suffix's NUL ends it
    std::memcpy(out + len, suffix, suffix_len + 1);
}

void gen_unix_check_dispositions(const MakeSettings *settings, const MakeOutput *output, FileNode *inventory,
                                 UnixDeps *deps)
{
    Taken by = {settings, output, inventory, false};
    for (const FileNode *p = inventory; p != nullptr; p = p->next)
        by.library = by.library || p->disposition == ProjectLibrary;
    char object[UNIX_NAME_SIZE];
    char program[UNIX_NAME_SIZE];
    for (FileNode *p = inventory; p != nullptr; p = p->next) {
        if (!gen_compiled(p->disposition))
            continue;
        gen_unix_target_name(p, ".o", object);
        gen_unix_target_name(p, "", program);
        if (const char *why = gen_unix_name_refusal(object, true))
            refuse_target(p, why);
        else if (taken(by, p, object))
            refuse(p, object);
        else if (gen_linked(p->disposition) && (named_as_source(program) || taken(by, p, program)))
            refuse(p, program);
    }
    if (deps != nullptr)
        show_left_out(deps, inventory);
}
