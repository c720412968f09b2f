// Test programs: the guess from a file's name, and the check target that
// builds and runs them.
#include "generator/unix/unix_check.h"

#include <algorithm>
#include <cstring>

#include "generator/file_list.h"
#include "generator/format.h"
#include "generator/makefile_bytes.h"
#include "generator/messages.h"
#include "generator/unix/unix_targets.h"
#include "support/exit_status.h"
#include "support/grow.h"

namespace {

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Whether the four bytes at text are "test", in either case.
bool is_test_word(const char *text)
{
    // The loop stops at the first byte that differs, so a terminating NUL ends it before anything
    // past the string is read.
    const char word[] = "test";
    for (std::size_t i = 0; i < sizeof word - 1; ++i)
        if (ascii_lower(text[i]) != word[i])
            return false;
    return true;
}

struct Test {
    const FileNode *record;
};

// Each test program's record, in the order of its program's name.
void sorted_tests(const MakeJob *job, Grow<Test> *tests)
{
    for (const FileNode *p = job->inventory; p != nullptr; p = p->next) {
        if (p->disposition == TestProgram && !tests->push({p})) {
            tests->release();
            gen_fail("MALLOC ERROR\n", EXIT_NODE_MEMORY);
        }
    }
    // Names compare byte by byte, so capitals sort before small letters; records with equal names
    // keep their inventory order.
    std::stable_sort(tests->data, tests->data + tests->size, [](const Test &x, const Test &y) {
        char a[UNIX_NAME_SIZE];
        char b[UNIX_NAME_SIZE];
        gen_unix_target_name(x.record, "", a);
        gen_unix_target_name(y.record, "", b);
        return std::strcmp(a, b) < 0;
    });
}

}  // namespace

// Looks only at the last path component, up to its last dot: "src/Test_io.c" gives "Test_io" and
// matches at the front, "io-test.c" matches at the end, and "latest.c" fails because an 'a' stands
// before its "test".
bool gen_unix_named_as_test(const char *name)
{
    const char *slash = std::strrchr(name, '/');
    const char *base = slash != nullptr ? slash + 1 : name;
    const char *dot = std::strrchr(base, '.');
    std::size_t len = dot != nullptr ? static_cast<std::size_t>(dot - base) : std::strlen(base);
    if (len >= 4 && is_test_word(base))
        return true;
    // The length of at least 5 keeps the separator's index, len - 5, inside the name.
    return len >= 5 && (base[len - 5] == '_' || base[len - 5] == '-') && is_test_word(base + len - 4);
}

bool gen_unix_has_tests(const MakeJob *job)
{
    for (const FileNode *p = job->inventory; p != nullptr; p = p->next)
        if (p->disposition == TestProgram)
            return true;
    return false;
}

void gen_unix_write_check(const MakeJob *job, MakeOutput *output, void (*write_word)(MakeOutput *, const char *))
{
    // Without tests the target is still written, so that make check works in every makefile and
    // just builds all.
    if (!gen_unix_has_tests(job)) {
        gen_write(output, "\ncheck: all\n");
        return;
    }
    Grow<Test> tests;
    sorted_tests(job, &tests);
    // The tests are named here because the all target lists ExeProgram records alone and would not
    // build them.
    gen_write(output,
              "\n# make check builds the test programs and runs each from this directory, in\n"
              "# the order of their names; the first that fails stops it.\n"
              "check: all");
    char name[UNIX_NAME_SIZE];
    for (std::size_t i = 0; i < tests.size; ++i) {
        gen_unix_target_name(tests[i].record, "", name);
        gen_write(output, " ");
        gen_unix_write_name(output, name);
    }
    gen_write(output, "\n");
    // Each test is one recipe line, so its exit 1 makes make stop before the next. "$$" reaches
    // the shell as '$', and s keeps the test's status before printf replaces it. The "./" makes
    // the shell run the file here instead of searching PATH, and write_word continues that same
    // word.
    for (std::size_t i = 0; i < tests.size; ++i) {
        gen_unix_target_name(tests[i].record, "", name);
        gen_write(output, "\t@printf '%s\\n' ");
        write_word(output, name);
        gen_write(output, "; ./");
        write_word(output, name);
        gen_write(output, " || { s=$$?; printf '%s failed (status %s)\\n' ");
        write_word(output, name);
        gen_write(output, " \"$$s\" >&2; exit 1; }\n");
    }
    tests.release();
}
