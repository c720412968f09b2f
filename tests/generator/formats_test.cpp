// The table of formats: each found by the name the command line gives, and
// each table whole, so that no run calls a procedure a format left out.
#include "generator/formats.h"

#include <iterator>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "cli/cli.h"
#include "generator/dos/makefile_dos.h"
#include "generator/format.h"
#include "generator/unix/makefile_unix.h"

namespace {

TEST(Formats, FoundByTheirNames)
{
    // The lookup has to return the table object itself, so addresses are compared and not names.
    EXPECT_EQ(gen_find_format("dos"), &gen_dos_format);
    EXPECT_EQ(gen_find_format("unix"), &gen_unix_format);
    // The name the command line falls back to must stay in the table.
    EXPECT_EQ(gen_find_format(CLI_DEFAULT_FORMAT), &gen_dos_format);
    // A match takes the whole name in its exact case: the empty name, capitals, a prefix and a
    // trailing blank each give null.
    for (const char *name : {"", "DOS", "uni", "unix ", "ninja"})
        EXPECT_EQ(gen_find_format(name), nullptr) << name;
}

TEST(Formats, EveryTableIsWholeAndNamedOnce)
{
    std::set<std::string> names;
    // The array ends with a null pointer, which is what stops this walk.
    for (const MakeFormat *const *f = gen_formats; *f != nullptr; ++f) {
        const MakeFormat &m = **f;
        // This asserts, as the trace and the set below build strings from the name and cannot take
        // null.
        ASSERT_NE(m.name, nullptr);
        SCOPED_TRACE(m.name);
        // The insertion reports false when an earlier table already has the name.
        EXPECT_TRUE(names.insert(m.name).second);
        EXPECT_NE(m.defaults, nullptr);
        EXPECT_GE(m.setting_length, 1);
        EXPECT_GT(m.largest_source, 0);
        const bool procedures[] = {
            m.start != nullptr,         m.release != nullptr,
            m.recall != nullptr,        m.first_answer != nullptr,
            m.unusable_name != nullptr, m.before_search != nullptr,
            m.open_output != nullptr,   m.write_header != nullptr,
            m.scan != nullptr,          m.check_dispositions != nullptr,
            m.write_rules != nullptr,   m.shown_name != nullptr,
            m.close_output != nullptr,  m.place_output != nullptr,
        };
        // The index counts from 0, so a failure on procedure 5 means before_search.
        for (std::size_t i = 0; i < std::size(procedures); ++i)
            EXPECT_TRUE(procedures[i]) << "procedure " << i << " in the order of MakeFormat";
        EXPECT_NE(m.remembered_answer, nullptr);
    }
    // A format added to the array has to be added here too.
    EXPECT_EQ(names, (std::set<std::string>{"dos", "unix"}));
}

}  // namespace
