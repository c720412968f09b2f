// The fixture for generator tests: a scratch directory, a fixed clock, the
// stand-ins' answers chosen per file and their messages recorded.
#pragma once
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "generator/run.h"
#include "generator/standins.h"
#include "platform/dos/clock.h"
#include "platform/dos/scratch_dir.h"

inline std::map<std::string, std::int16_t> g_answers;  // by upper-cased name; others: Ignore
inline std::vector<std::string> g_asked;
inline std::vector<std::string> g_said;

inline std::int16_t answer_from_table(const char *name)
{
    g_asked.push_back(name);
    auto it = g_answers.find(name);
    return it == g_answers.end() ? static_cast<std::int16_t>(Ignore) : it->second;
}

inline void record_text(const char *text) { g_said.push_back(text); }

// For death tests: the texts go to standard error, where EXPECT_EXIT looks.
inline void text_to_stderr(const char *text)
{
    std::fputs(text, stderr);
    std::fputs("\n", stderr);
}

class GenDir : public ScratchDir {
protected:
    void SetUp() override
    {
        ScratchDir::SetUp();
        g_answers.clear();
        g_asked.clear();
        g_said.clear();
        standin_answer = answer_from_table;
        standin_say = record_text;
        dos_clock_fix(1988, 3, 1, 10, 4, 5);
        gen_reset_state();
    }

    void TearDown() override
    {
        gen_reset_state();
        standin_answer = nullptr;
        standin_say = nullptr;
        dos_clock_unfix();
        ScratchDir::TearDown();
    }

    bool said(const std::string &text) const
    {
        for (const std::string &s : g_said)
            if (s == text)
                return true;
        return false;
    }
};

// The default-settings header that every makefile dated by the fixture's clock starts with.
inline const char MAKEFILE_HEADER[] =
    "#-------------------> make file by BRAXOL\r\n"
    "#-------------------> Tue Mar 01 10:04:05 1988\r\n"
    "\r\n"
    "COMPILER         = TCC \r\n"
    "LIBRARIAN_NAME   = LIB \r\n"
    "PROJECT_LIBRARY  = PROJLIB.LIB\r\n"
    "EXE_OPTIONS      = -ml -f -N -G -w \r\n"
    "OBJ_OPTIONS      = -c -ml  -f -N -G -w\r\n"
    "LIBRARIAN_SUFFIX = ,,;\r\n"
    "LIBRARIAN_PREFIX = $(LIBRARIAN_NAME)  $(PROJECT_LIBRARY) -+\r\n"
    "LINK_PREFIX      = LINK /NOI /B /I D:C0L.OBJ \r\n"
    "LINK_SUFFIX      = D:SCRN D:EMU D:MATHL D:CL\r\n"
    "\r\n"
    "\r\n";

inline const char MAKEFILE_TRAILER[] =
    "\r\n\r\n\r\n"
    "#------------------> end of makefile by BRAXOL\r\n"
    "\r\n"
    "#------------------> BRAXOL: makefile generator for C sources\r\n"
    "#------------------> BRAXOL: dependencies taken from quoted #include lines\r\n";
