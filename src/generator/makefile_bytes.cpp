// What both makefile formats write with: gen_write and gen_write_name, the
// rule for names a makefile can carry, and the shared header, count and
// closing lines.
#include "generator/makefile_bytes.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "generator/state.h"
#include "platform/dos/clock.h"
#include "platform/dos/file.h"

namespace {

// Size of the pieces in which gen_write_name hands on its text; a longer name takes several writes
// and is not cut.
constexpr std::size_t NAME_CHUNK = 512;

const char CREDIT_1[] = "BRAXOL: makefile generator for C sources";
const char CREDIT_2[] = "BRAXOL: dependencies taken from quoted #include lines";

// The text and count line ends in one write.
void write_line(MakeOutput *output, const char *text, const char *eol, int count)
{
    // The copy below is unchecked: text, count line ends and the terminator must fit in these 128
    // bytes, so text of open length, such as a setting, goes straight to gen_write.
    char line[128];
    std::size_t used = std::strlen(text);
    std::memcpy(line, text, used + 1);
    for (int i = 0; i < count; ++i) {
        std::strcpy(line + used, eol);
        used += std::strlen(eol);
    }
    gen_write(output, line);
}

void write_count(MakeOutput *output, const char *label, int value, const char *eol)
{
    char text[64];
    // The value is right-aligned in five columns, so 12 is written as three blanks and "12"; a
    // larger number widens the line.
    std::snprintf(text, sizeof text, "# NUMBER OF %s FILES:  %5d", label, value);
    write_line(output, text, eol, 1);
}

}  // namespace

void gen_write(MakeOutput *output, const char *text)
{
    std::size_t len = std::strlen(text);
    if (len == 0)
        return;
    // A negative handle fails without a write being tried, and a write that takes fewer bytes than
    // asked counts as a failure too.
    if (output->file < 0 || dos_write(output->file, text, len) != static_cast<long>(len)) {
        // Only the first failure sets error; later calls still try to write, but leave that first
        // cause in place.
        if (!output->failed)
            output->error = output->file < 0 ? EBADF : errno;
        output->failed = true;
    }
}

void gen_write_name(MakeOutput *output, const char *text)
{
    char chunk[NAME_CHUNK];
    std::size_t used = 0;
    for (const char *p = text; *p != '\0'; ++p) {
        // Room is kept for a doubled '$' and the terminator: at 510 bytes used the chunk is
        // flushed, while from 509 a '$' fills it to 511 and the terminator takes the last byte.
        if (used + 2 >= sizeof chunk) {
            chunk[used] = '\0';
            gen_write(output, chunk);
            used = 0;
        }
        chunk[used++] = *p;
        if (*p == '$')
            chunk[used++] = '$';
    }
    chunk[used] = '\0';
    gen_write(output, chunk);
}

bool gen_unusable_name(const char *name)
{
    // Read as unsigned, bytes from 0x80 up pass; as negative chars they would fall under the
    // control byte test.
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(name); *p != 0; ++p)
        if (*p < 0x20 || *p == 0x7F || std::strchr(" #:;=%", *p) != nullptr)
            return true;
    return false;
}

void gen_write_header_lines(MakeOutput *output, const MakeSettings *settings, const char *compiler_macro,
                            const char *compiler, const char *eol)
{
    const MakeSettings &s = *settings;
    write_line(output, "#-------------------> make file by BRAXOL", eol, 1);
    char date[64];
    dos_date_time(date, sizeof date);
    // Cuts the date at its newline, if it has one, so that the line ends in eol alone.
    date[std::strcspn(date, "\n")] = '\0';
    gen_write(output, "#-------------------> ");
    gen_write(output, date);
    write_line(output, "", eol, 2);

    // Each label is its macro's name, padded as "LIBRARIAN_PREFIX", and "= ".
    char compiler_label[64];
    // A two-letter macro name gets 15 blanks, which puts its "= " in the same column as the fixed
    // labels below.
    std::snprintf(compiler_label, sizeof compiler_label, "%-17s= ", compiler_macro);
    const struct {
        const char *label;
        const char *value;
    } macros[] = {
        {compiler_label, compiler},
        {"LIBRARIAN_NAME   = ", s.librarian_name},
        {"PROJECT_LIBRARY  = ", s.project_library},
        {"EXE_OPTIONS      = ", s.exe_options},
        {"OBJ_OPTIONS      = ", s.obj_options},
        {"LIBRARIAN_SUFFIX = ", s.librarian_suffix},
        {"LIBRARIAN_PREFIX = ", s.librarian_prefix},
        {"LINK_PREFIX      = ", s.link_prefix},
        {"LINK_SUFFIX      = ", s.link_suffix},
    };
    for (const auto &m : macros) {
        gen_write(output, m.label);
        // Written with gen_write, so a '$' in a setting stays single and make still expands it.
        gen_write(output, m.value);
        gen_write(output, eol);
    }
    // The last macro has ended its own line, so these two line ends make two empty lines.
    write_line(output, "", eol, 2);
}

void gen_write_count_lines(MakeOutput *output, const MakeCounts *counts, const char *eol)
{
    write_count(output, "EXE", counts->exe_count, eol);
    write_count(output, "OBJ", counts->obj_count, eol);
    write_line(output, "", eol, 2);
}

void gen_write_trailer_lines(MakeOutput *output, const char *eol)
{
    write_line(output, "", eol, 3);
    write_line(output, "#------------------> end of makefile by BRAXOL", eol, 2);
    for (const char *credit : {CREDIT_1, CREDIT_2}) {
        gen_write(output, "#------------------> ");
        gen_write(output, credit);
        gen_write(output, eol);
    }
}
