// The one table of exit statuses against what tells the user about them: the
// --help text, README's table and the manual page's EXIT STATUS section.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cli/cli.h"
#include "support/exit_status.h"

namespace {

// A status as the documents write it.
std::string shown(const ExitStatus &e)
{
    return e.code == EXIT_SIGNAL_BASE ? std::to_string(e.code) + " + n" : std::to_string(e.code);
}

std::vector<std::string> table_statuses()
{
    std::vector<std::string> out;
    for (const ExitStatus &e : EXIT_STATUSES)
        out.push_back(shown(e));
    return out;
}

// The lines of a file of the source tree, found from this file's own path.
std::vector<std::string> source_lines(const std::string &relative)
{
    std::string here = __FILE__;
    std::string root = here.substr(0, here.rfind("tests/cli/"));
    std::ifstream in(root + relative);
    EXPECT_TRUE(in.good()) << root + relative;
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::string trim(const std::string &text)
{
    std::size_t a = text.find_first_not_of(' ');
    return a == std::string::npos ? "" : text.substr(a, text.find_last_not_of(' ') - a + 1);
}

// The first cell of each row of the table under "## Exit statuses".
std::vector<std::string> readme_statuses()
{
    std::vector<std::string> out;
    bool in_section = false;
    for (const std::string &line : source_lines("README.md")) {
        if (line.rfind("## ", 0) == 0)
            in_section = line == "## Exit statuses";
        else if (in_section && line.rfind("| ", 0) == 0) {
            std::string cell = trim(line.substr(1, line.find('|', 1) - 1));
            if (cell != "Status")
                out.push_back(cell);
        }
    }
    return out;
}

// The tag of each .TP paragraph under ".SH EXIT STATUS", without its font macro.
std::vector<std::string> manual_statuses()
{
    std::vector<std::string> out;
    bool in_section = false;
    bool tag_next = false;
    for (const std::string &line : source_lines("man/braxol.1.in")) {
        if (line.rfind(".SH ", 0) == 0) {
            in_section = line == ".SH EXIT STATUS";
        } else if (in_section && line == ".TP") {
            tag_next = true;
        } else if (tag_next) {
            tag_next = false;
            out.push_back(trim(line.substr(line.find(' ') + 1)));
        }
    }
    return out;
}

TEST(ExitStatuses, ReadmeAndManualListExactlyTheTable)
{
    EXPECT_EQ(readme_statuses(), table_statuses());
    EXPECT_EQ(manual_statuses(), table_statuses());
}

TEST(ExitStatuses, HelpGivesEachWithItsMeaning)
{
    char *text = nullptr;
    std::size_t size = 0;
    std::FILE *out = open_memstream(&text, &size);
    char arg0[] = "braxol";
    char arg1[] = "--help";
    char *argv[] = {arg0, arg1, nullptr};
    CliOptions options{};
    EXPECT_EQ(cli_parse(2, argv, &options, out, stderr), 0);
    std::fclose(out);
    std::string help(text, size);
    std::free(text);
    std::string listed = help.substr(help.find("\nExit status:\n") + 1);
    std::istringstream lines(listed);
    std::string line;
    std::getline(lines, line);
    for (const ExitStatus &e : EXIT_STATUSES) {
        ASSERT_TRUE(std::getline(lines, line)) << listed;
        std::string status = std::to_string(e.code) + (e.code == EXIT_SIGNAL_BASE ? "+n" : "");
        EXPECT_EQ(trim(line), status + "  " + e.meaning);
    }
}

}  // namespace
