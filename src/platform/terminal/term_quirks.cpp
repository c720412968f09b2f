// Terminal facts that terminfo leaves out: who honours DECSCUSR, whose
// line-drawing set has arrows.
#include "platform/terminal/term_quirks.h"

#include <cstring>

namespace {

bool starts_with(const char *s, const char *prefix) { return std::strncmp(s, prefix, std::strlen(prefix)) == 0; }

// name itself, or name followed by a '-' and a variant ("xterm-256color").
bool is_family(const char *term_name, const char *name)
{
    std::size_t n = std::strlen(name);
    return std::strncmp(term_name, name, n) == 0 && (term_name[n] == '\0' || term_name[n] == '-');
}

}  // namespace

TermShapeWay term_quirks_shape_way(const char *term_name, const char *tmux_env, bool entry_has_ss)
{
    if (entry_has_ss)
        return TermShapeWay::TERMINFO;
    if (tmux_env != nullptr && *tmux_env != '\0')
        return TermShapeWay::DECSCUSR;
    if (term_name == nullptr)
        return TermShapeWay::NONE;
    if (starts_with(term_name, "rxvt-unicode") || is_family(term_name, "xterm"))
        return TermShapeWay::DECSCUSR;
    return TermShapeWay::NONE;
}

bool term_quirks_acs_arrows(const char *term_name)
{
    // The Linux console's and urxvt's line-drawing sets carry real arrows.
    return term_name != nullptr && (is_family(term_name, "linux") || starts_with(term_name, "rxvt-unicode"));
}
