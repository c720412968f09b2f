// Whether a source defines main: definitions in their usual spellings, and
// main where it defines nothing: in comments, strings and preprocessor lines,
// declared, called, or as a member or a parameter.
#include "generator/unix/unix_deps.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Case {
    const char *text;
    bool defines;
};

// clang-format off
const Case CASES[] = {
    {"int main(void) { return 0; }\n", true},
    {"int\nmain(int argc, char **argv)\n{\n    return 0;\n}\n", true},
    {"int main ( void )\n/* the body */\n{", true},
    {"#include <stdio.h>\nstatic int f(int x) { return x; }\nint main() { return f(0); }\n", true},
    {"main(argc, argv)\nint argc;\nchar **argv;\n{\n}\n", true},   // K&R
    {"int main(int argc, char *argv[ARGS(2)]) {}", true},         // parentheses nest in the list
    {"int main(void)\r\n{\r\n}\r\n", true},
    {"void f(void) { }\n#define X }\nint main(void) {}", true},    // a directive's brace counts for nothing
    {"", false},
    {"int main(void);\n", false},                                 // a declaration
    {"int main(void), other(void);\n", false},
    {"extern int main(int, char **);\nint g;\n", false},
    {"int f(void) { return main(); }\n", false},                   // a call inside a function
    {"int f(void) {\n    int main(void) ;\n}\n", false},
    {"/* int main(void) { } */\n", false},
    {"// int main(void) { }\n", false},
    {"// a comment line \\\nint main(void) { }\n", false},         // the splice carries the comment on
    {"const char *s = \"int main(void) { }\";\n", false},
    {"const char *s = \"\\\" int main(void) {\";\n", false},        // an escaped quote does not end it
    {"char c = '\"'; /* \" */ int x;\n", false},
    {"#define main() {\n", false},
    {"  #  if 0\n#endif\n#define M \\\n  int main(void) {\n", false},
    {"struct s { int main; };\nint (*main)(void);\n", false},
    {"int f(int main) { }\nint remain(void) { }\nint main_loop(void) { }\n", false},
    {"int main[2] = {0, 0};\n", false},
    {"int main(void) = 0;\n", false},
    {"int main(void)", false},                                    // the text ends before a body
    {"int main(void", false},
    {"int main(void) __attribute__((noreturn));\nint x;\n", false},
};
// clang-format on

TEST(DefinesMain, TableOfDefinitionsAndLookAlikes)
{
    for (const Case &c : CASES) {
        std::string text = c.text;
        EXPECT_EQ(gen_defines_main(text.data(), text.size()), c.defines) << text;
    }
}

// Only len bytes are read: text after them, or a NUL inside them, changes nothing.
TEST(DefinesMain, ReadsExactlyLenBytes)
{
    std::string text = "int x;\nint main(void) { }\n";
    EXPECT_FALSE(gen_defines_main(text.data(), text.find('{')));
    EXPECT_TRUE(gen_defines_main(text.data(), text.size()));
    std::string with_nul = std::string("int x;") + '\0' + "\nint main(void) { }\n";
    EXPECT_TRUE(gen_defines_main(with_nul.data(), with_nul.size()));
}

}  // namespace
