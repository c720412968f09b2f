// Fuzz target for the Unix closure's reading of C text: the include lines and
// whether main is defined. Every name handed out lies inside the text (once
// line splices are taken out), holds no line end, and is given in text order;
// the same text read twice gives the same lines.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "generator/unix/unix_deps.h"

namespace {

void check(bool ok)
{
    if (!ok)
        std::abort();
}

struct Seen {
    std::vector<std::string> names;
    std::vector<bool> angles;
};

void collect(const UnixDepsInclude *line, void *data)
{
    auto *seen = static_cast<Seen *>(data);
    check(line->name != nullptr || line->len == 0);
    seen->names.emplace_back(line->name, line->len);
    seen->angles.push_back(line->angle);
}

// text without its line splices, as the scan reads it: a backslash, any
// blanks, tabs, form feeds or vertical tabs, and a line end (LF, CR LF or
// CR alone), as cc takes them.
std::string spliced(const std::string &text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\') {
            std::size_t j = i + 1;
            while (j < text.size() && (text[j] == ' ' || text[j] == '\t' || text[j] == '\f' || text[j] == '\v'))
                ++j;
            if (j < text.size() && (text[j] == '\n' || text[j] == '\r')) {
                if (text[j] == '\r' && j + 1 < text.size() && text[j + 1] == '\n')
                    ++j;
                i = j;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    std::string text(reinterpret_cast<const char *>(data), size);
    Seen first;
    unix_deps_scan(text.data(), text.size(), collect, &first);
    std::string plain = spliced(text);
    std::size_t from = 0;
    for (const std::string &name : first.names) {
        check(name.find('\n') == std::string::npos);
        std::size_t at = plain.find(name, from);
        check(at != std::string::npos);
        from = at + name.size();
    }
    Seen again;
    unix_deps_scan(text.data(), text.size(), collect, &again);
    check(again.names == first.names && again.angles == first.angles);
    bool main_defined = gen_defines_main(text.data(), text.size());
    check(main_defined == gen_defines_main(text.data(), text.size()));
    return 0;
}
