// Terminal facts that terminfo leaves out, one row per terminal family.
#include "platform/terminal/term_quirks.h"

#include <cstring>

namespace {

struct TermFamily {
    const char *name;  // TERM itself, or TERM followed by '-' and a variant ("xterm-256color")
    bool decscusr;     // honours DECSCUSR though its entry has no Ss
    bool acs_arrows;   // its line-drawing set carries real arrows
};

const TermFamily families[] = {
    {"xterm", true, false},
    {"rxvt-unicode", true, true},
    {"linux", false, true},
};

const TermFamily *family_of(const char *term_name)
{
    if (term_name == nullptr)
        return nullptr;
    for (const TermFamily &f : families) {
        std::size_t n = std::strlen(f.name);
        if (std::strncmp(term_name, f.name, n) == 0 && (term_name[n] == '\0' || term_name[n] == '-'))
            return &f;
    }
    return nullptr;
}

}  // namespace

TermShapeWay term_quirks_shape_way(const char *term_name, const char *tmux_env, bool entry_has_ss)
{
    if (entry_has_ss)
        return TermShapeWay::TERMINFO;
    if (tmux_env != nullptr && *tmux_env != '\0')
        return TermShapeWay::DECSCUSR;
    const TermFamily *f = family_of(term_name);
    return f != nullptr && f->decscusr ? TermShapeWay::DECSCUSR : TermShapeWay::NONE;
}

bool term_quirks_acs_arrows(const char *term_name)
{
    const TermFamily *f = family_of(term_name);
    return f != nullptr && f->acs_arrows;
}
