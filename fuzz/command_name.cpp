// Fuzz target for the quoting of names in the Unix makefile's commands:
// arbitrary bytes as a name, written as one word of a command line. Read as
// make reads a command ("$$" is one '$', any other '$' a reference) and then
// as /bin/sh reads a word, the text must give back exactly the name (behind
// "./" when it starts with '-'), as one word, with no byte outside quotes
// that the shell could take for anything but itself; and for a name make
// can carry, nothing that would end the command's line.
#include <sys/types.h>

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "generator/state.h"
#include "generator/unix/makefile_unix.h"
#include "generator/unix/unix_targets.h"
#include "platform/dos/ops.h"

namespace {

void check(bool ok)
{
    if (!ok)
        std::abort();
}

constexpr int FAKE_OUTPUT = 1000;  // a handle only the table below knows
std::string g_written;

ssize_t capture_write(int handle, const void *buffer, std::size_t size)
{
    check(handle == FAKE_OUTPUT);
    g_written.append(static_cast<const char *>(buffer), size);
    return static_cast<ssize_t>(size);
}

const DosOps &capture_ops()
{
    static DosOps ops = [] {
        DosOps o = dos_system_ops;
        o.write = capture_write;
        return o;
    }();
    return ops;
}

// Make's reading of a command: "$$" is a '$'; false at any other '$'.
bool make_reads(const std::string &text, std::string *out)
{
    out->clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '$') {
            if (i + 1 == text.size() || text[i + 1] != '$')
                return false;
            ++i;
        }
        *out += text[i];
    }
    return true;
}

// Bytes sh takes as themselves outside quotes, wherever they stand in a word
// (a stricter set than sh's own: nothing that is special anywhere, such as
// '~' at the start, '=' in an assignment or '{' as a reserved word).
bool plain_for_sh(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || std::strchr("._/+-,:@", c) != nullptr;
}

// /bin/sh's reading of text as one word: quotes removed, backslash escapes
// taken. False when the text is not exactly one word or leaves any other
// byte unquoted.
bool sh_reads_one_word(const std::string &text, std::string *word)
{
    word->clear();
    std::size_t i = 0;
    while (i < text.size()) {
        char c = text[i];
        if (c == '\'') {
            std::size_t close = text.find('\'', i + 1);
            if (close == std::string::npos)
                return false;
            *word += text.substr(i + 1, close - i - 1);
            i = close + 1;
        } else if (c == '\\') {
            if (i + 1 == text.size() || text[i + 1] == '\n')
                return false;
            *word += text[i + 1];
            i += 2;
        } else if (c == '"') {
            for (++i; i < text.size() && text[i] != '"'; ++i) {
                if (std::strchr("$`", text[i]) != nullptr)
                    return false;  // expansions inside double quotes
                if (text[i] == '\\' && i + 1 < text.size() && std::strchr("$`\"\\\n", text[i + 1]) != nullptr)
                    ++i;
                *word += text[i];
            }
            if (i == text.size())
                return false;
            ++i;
        } else if (plain_for_sh(c)) {
            *word += c;
            ++i;
        } else {
            return false;  // a blank ends the word; anything else is special
        }
    }
    return !text.empty();  // nothing at all is no word; '' is an empty one
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // The writers hand in names cut to fit UNIX_NAME_SIZE.
    std::string name(reinterpret_cast<const char *>(data), size);
    name = name.substr(0, name.find('\0'));
    if (name.size() >= UNIX_NAME_SIZE)
        return 0;

    g_written.clear();
    MakeOutput output{};
    output.file = FAKE_OUTPUT;
    const DosOps *before = dos_install(&capture_ops());
    gen_unix_write_command_name(&output, name.c_str());
    dos_install(before);
    check(!output.failed);

    std::string command;
    check(make_reads(g_written, &command));
    std::string word;
    check(sh_reads_one_word(command, &word));
    check(word == (name[0] == '-' ? "./" + name : name));
    check(word[0] != '-');
    if (gen_unix_name_refusal(name.c_str(), true) == nullptr)
        check(g_written.find_first_of("\n\r") == std::string::npos);
    return 0;
}
