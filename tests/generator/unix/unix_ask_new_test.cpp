// Which files a rerun of braxol --unix asks about: only those its makefile's
// record does not know, each on its guess and in name order, the others
// keeping their answers without a question or the note before one; with
// --ask-all every file on its last answer, with --defaults every file on its
// guess.
#include <string>
#include <utility>
#include <vector>

#include "../gen_fixture.h"
#include "generator/unix/makefile_unix.h"
#include "unix_fixture.h"

namespace {

class UnixAskNew : public GenDir {
protected:
    void SetUp() override
    {
        format = &gen_unix_format;
        GenDir::SetUp();
    }
};

using Start = std::pair<std::string, std::int16_t>;

const char PART_NOTE[] =
    "part.c is included by main.c: it is asked about so that it is built; for a unity build, "
    "answer IGNORE THIS FILE.";

// The first run: main a program, notes and part (which main.c includes, so
// its question comes after a note) ignored, util in the library.
void first_run()
{
    lay({
        {"main.c", "#include \"util.h\"\n#include \"part.c\"\nint main(void) { return 0; }\n"},
        {"notes.c", ""},
        {"part.c", "int part;\n"},
        {"util.c", "#include \"util.h\"\n"},
        {"util.h", ""},
    });
    keys(ACCEPT_PANEL + AS_LIBRARY + AS_IGNORED + Keys{KEY_ESC} + AS_IGNORED + AS_LIBRARY + FINISH);
    gen_run(&gen_unix_format);
    ASSERT_EQ(headless_keys_left(), 0);
    gen_reset_state(&gen_unix_format);
    tap.shots.clear();
}

TEST_F(UnixAskNew, ARerunWithNothingNewTakesOnlyThePanelAndTheEnd)
{
    first_run();
    const std::string first = file_bytes("Makefile");
    keys(ACCEPT_PANEL + FINISH);
    gen_run(format);
    EXPECT_EQ(headless_keys_left(), 0);
    EXPECT_TRUE(questions_asked().empty());
    // The final message alone: no note on part.c, which is not asked.
    EXPECT_EQ(messages_shown().size(), 1u);
    const std::string second = file_bytes("Makefile");
    EXPECT_EQ(unix_rules(second), unix_rules(first));
    EXPECT_EQ(unix_record(second), unix_record(first));
}

TEST_F(UnixAskNew, OnlyNewFilesAreAskedEachOnItsGuessInNameOrder)
{
    first_run();
    lay({{"added.c", "int main(void) { return 0; }\n"}, {"zed.c", ""}});
    // Enter takes the item each question starts on.
    keys(ACCEPT_PANEL + AS_LIBRARY + AS_LIBRARY + FINISH);
    gen_run(format);
    EXPECT_EQ(headless_keys_left(), 0);
    EXPECT_EQ(questions_started(), (std::vector<Start>{{"added.c", 2}, {"zed.c", 1}}));
    EXPECT_EQ(messages_shown().size(), 1u);
    const std::string record = unix_record(file_bytes("Makefile"));
    for (const char *line :
         {"# file program \"added.c\"\n", "# file program \"main.c\"\n", "# file ignored \"notes.c\"\n",
          "# file ignored \"part.c\"\n", "# file library \"util.c\"\n", "# file library \"zed.c\"\n"})
        EXPECT_NE(record.find(line), std::string::npos) << line << record;
}

TEST_F(UnixAskNew, AskAllStartsEachOnItsLastAnswerDefaultsOnItsGuess)
{
    first_run();
    const std::string first = file_bytes("Makefile");
    const std::string compdb = file_bytes("compile_commands.json");
    const std::vector<Start> last = {{"main.c", 2}, {"notes.c", 4}, {"part.c", 4}, {"util.c", 1}};
    const std::vector<Start> guesses = {{"main.c", 2}, {"notes.c", 1}, {"part.c", 1}, {"util.c", 1}};
    const struct {
        bool from_defaults;
        bool ask_all;
        const std::vector<Start> &starts;
    } cases[] = {
        {false, true, last},
        {true, false, guesses},
        {true, true, guesses},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "defaults " << c.from_defaults << ", ask all " << c.ask_all);
        put_file("Makefile", first);
        put_file("compile_commands.json", compdb);
        gen_reset_state(format);
        tap.shots.clear();
        // Enter at each question; Esc on the note before part.c's.
        keys(ACCEPT_PANEL + Keys(2, KEY_ENTER) + Keys{KEY_ESC} + Keys(2, KEY_ENTER) + FINISH);
        gen_run(format, c.from_defaults, c.ask_all);
        EXPECT_EQ(headless_keys_left(), 0);
        EXPECT_EQ(questions_started(), c.starts);
        std::vector<std::string> shown = messages_shown();
        ASSERT_EQ(shown.size(), 2u);
        EXPECT_EQ(shown[0], PART_NOTE);
    }
}

}  // namespace
