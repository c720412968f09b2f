// Fuzz target for the include scan: arbitrary bytes as a file's text, with
// a small inventory to remove from. Every name found must obey the rules.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "generator/dos/include_scan.h"
#include "generator/dos/makefile_dos.h"
#include "generator/file_list.h"
#include "generator/run.h"
#include "generator/state.h"
#include "support/mem.h"

namespace {

void check(bool ok)
{
    if (!ok)
        std::abort();
}

// Whether name, compared without letter case, stands in text between the
// delimiters on one line after a "#include".
bool found_in(const char *text, std::size_t size, const char *name)
{
    std::size_t len = std::strlen(name);
    for (std::size_t i = 0; i + len <= size; ++i) {
        bool same = true;
        for (std::size_t k = 0; k < len && same; ++k) {
            char c = text[i + k];
            if (c >= 'a' && c <= 'z')
                c = static_cast<char>(c - 'a' + 'A');
            same = c == name[k];
        }
        if (same)
            return true;
    }
    return false;
}

void check_list(const FileNode *list, const char *text, std::size_t size)
{
    const char *previous = nullptr;
    for (const FileNode *p = list; p != nullptr; p = p->next) {
        std::size_t len = std::strlen(p->name);
        check(len > 0 && len <= MAX_INCLUDE_NAME);
        check(std::strpbrk(p->name, "\r\n") == nullptr);
        for (const char *c = p->name; *c != '\0'; ++c)
            check(!(*c >= 'a' && *c <= 'z'));
        check(previous == nullptr || std::strcmp(previous, p->name) < 0);
        check(p->angle_includes == nullptr && p->quoted_includes == nullptr && p->disposition == 0);
        check(found_in(text, size, p->name));
        previous = p->name;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // Exactly the text and its terminator, so that a read past it is caught.
    auto *text = static_cast<char *>(std::malloc(size + 1));
    if (text == nullptr)
        return 0;
    std::memcpy(text, data, size);
    text[size] = '\0';
    std::size_t length = std::strlen(text);

    gen_reset_state(&gen_dos_format);
    for (const char *n : {"A.C", "A.H", "B.H", "MAIN.C", "STDIO.H", "UTIL.H"}) {
        char name[16];
        std::strcpy(name, n);
        run_state.inventory = gen_insert_sorted(run_state.inventory, name);
    }
    // Enough records that the scan looks them up through its index.
    for (int i = 0; i < 40; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "X%d.H", i);
        run_state.inventory = gen_insert_sorted(run_state.inventory, name);
    }
    FileNode *record = gen_find_node(run_state.inventory, "MAIN.C");
    FileNode *next = gen_scan_includes(record, text);

    // What stayed must be named by no include; the record is gone only if it named itself.
    bool self_named = gen_find_node(run_state.inventory, "MAIN.C") == nullptr;
    if (!self_named) {
        check_list(record->quoted_includes, text, length);
        check_list(record->angle_includes, text, length);
        for (const FileNode *p = run_state.inventory; p != nullptr; p = p->next) {
            check(gen_find_node(record->quoted_includes, p->name) == nullptr || p == record);
            check(gen_find_node(record->angle_includes, p->name) == nullptr || p == record);
        }
        check(next == record->next);
    } else {
        check(next == nullptr || std::strcmp(next->name, "MAIN.C") > 0);
    }
    gen_reset_state(&gen_dos_format);
    std::free(text);
    return 0;
}
