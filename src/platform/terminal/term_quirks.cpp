// Terminal facts that terminfo leaves out, one row per terminal family.
#include "platform/terminal/term_quirks.h"

#include <cstring>

namespace {

constexpr const char *DECSCUSR_DEFAULT = "\x1b[0 q";
constexpr const char *STEADY_BLOCK = "\x1b[2 q";

struct TermFamily {
    const char *name;         // TERM itself, or TERM followed by '-' and a variant ("xterm-256color")
    bool decscusr;            // honours DECSCUSR though its entry may have no Ss
    bool acs_arrows;          // its line-drawing set carries real arrows
    const char *shape_reset;  // DECSCUSR for the shape it starts with; null: ESC [0 q
};

const TermFamily families[] = {
    {"xterm", true, false, STEADY_BLOCK},
    {"rxvt-unicode", true, true, STEADY_BLOCK},
    {"linux", false, true, nullptr},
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

bool set(const char *value) { return value != nullptr && *value != '\0'; }

bool inside(TermMultiplexer m) { return set(m.tmux) || set(m.sty); }

}  // namespace

TermShapeWay term_quirks_shape_way(const char *term_name, TermMultiplexer multiplexer, bool entry_has_ss)
{
    if (entry_has_ss)
        return TermShapeWay::TERMINFO;
    if (inside(multiplexer))
        return TermShapeWay::DECSCUSR;
    const TermFamily *f = family_of(term_name);
    return f != nullptr && f->decscusr ? TermShapeWay::DECSCUSR : TermShapeWay::NONE;
}

const char *term_quirks_shape_reset(const char *term_name, TermMultiplexer multiplexer)
{
    if (set(multiplexer.tmux))
        return DECSCUSR_DEFAULT;
    // GNU screen passes ESC [0 q on to the terminal it runs in, which the
    // xterm family reads as a blinking block.
    if (set(multiplexer.sty))
        return STEADY_BLOCK;
    const TermFamily *f = family_of(term_name);
    return f != nullptr && f->shape_reset != nullptr ? f->shape_reset : DECSCUSR_DEFAULT;
}

bool term_quirks_acs_arrows(const char *term_name)
{
    const TermFamily *f = family_of(term_name);
    return f != nullptr && f->acs_arrows;
}
