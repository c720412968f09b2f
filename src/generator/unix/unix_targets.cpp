// The targets of the makefile for make on Unix: the rule for names make can
// carry, the program and object names, and the check of every compiled
// file's targets against the makefile's own and those of the files before it.
#include "generator/unix/unix_targets.h"

#include <cstring>

#include "generator/file_list.h"
#include "generator/makefile_bytes.h"
#include "generator/messages.h"
#include "generator/state.h"

namespace {

// Targets the makefile writes, and names GNU make cannot take as the first
// program of all; the names make reads by itself are taken as well.
const char *const RESERVED[] = {"all", "clean", "compile_commands.json", "define", "install", "undefine", "uninstall"};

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
        if (p->disposition == ExeProgram) {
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

void refuse(FileNode *record, const char *target)
{
    char message[MESSAGE_SIZE];
    gen_compose(message, sizeof message, "%s: target ", gen_open_name(record));
    std::size_t used = std::strlen(message);
    gen_compose(message + used, sizeof message - used, "%s is taken, ignored", target);
    gen_message(message);
    record->disposition = Ignore;
}

}  // namespace

bool gen_unix_unusable_name(const char *name)
{
    return gen_unusable_name(name) || std::strpbrk(name, "*?[]{}()\\!|&") != nullptr || name[0] == '~';
}

bool gen_unix_unusable_source(const char *name) { return gen_unix_unusable_name(name) || name[0] == '.'; }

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

void gen_unix_check_dispositions(const MakeSettings *settings, const MakeOutput *output, FileNode *inventory)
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
        if (taken(by, p, object))
            refuse(p, object);
        else if (p->disposition == ExeProgram && (named_as_source(program) || taken(by, p, program)))
            refuse(p, program);
    }
}
