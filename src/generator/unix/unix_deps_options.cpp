// The closure's options: the compile options split into words as the shell
// splits them, and the -I and -iquote directories taken out of them.
#include <cstring>

#include "generator/unix/unix_deps_internal.h"
#include "support/mem.h"

namespace unix_deps_internal {

namespace {

// Calls take(word, len, usable) for each word of options as the shell splits
// it; a word that make or the shell would expand is not usable.
template <class Take> bool split_words(const char *options, char *word, Take take)
{
    const char *p = options;
    for (;;) {
        while (*p == ' ' || *p == '\t' || *p == '\n')
            ++p;
        if (*p == '\0' || *p == '#')
            return true;
        std::size_t len = 0;
        bool usable = *p != '~';
        while (*p != '\0' && !(*p == ' ' || *p == '\t' || *p == '\n') && std::strchr(";&|<>()", *p) == nullptr) {
            char c = *p++;
            if (c == '$' || c == '`')
                usable = false;
            if (c == '\\') {
                if (*p == '\n')
                    ++p;
                else if (*p != '\0')
                    word[len++] = *p++;
            } else if (c == '\'') {
                for (; *p != '\0' && *p != '\''; ++p) {
                    usable = usable && *p != '$';
                    word[len++] = *p;
                }
                if (*p != '\0')
                    ++p;
            } else if (c == '"') {
                for (; *p != '\0' && *p != '"'; ++p) {
                    usable = usable && *p != '$' && *p != '`';
                    if (*p == '\\' && p[1] != '\0' && std::strchr("$`\"\\\n", p[1]) != nullptr) {
                        ++p;
                        if (*p == '\n')
                            continue;
                    }
                    word[len++] = *p;
                }
                if (*p != '\0')
                    ++p;
            } else {
                word[len++] = c;
            }
        }
        if (len == 0 && *p != '\0' && std::strchr(";&|<>()", *p) != nullptr) {
            ++p;
            continue;
        }
        word[len] = '\0';
        if (!take(word, len, usable))
            return false;
    }
}

// Adds the directory word names to dirs, normalized; an empty word, or one
// too long, adds none.
bool add_search_dir(Builder &b, Grow<DepsSpan> &dirs, const char *word, std::size_t len)
{
    char path[UNIX_DEPS_PATH_MAX];
    std::size_t path_len;
    if (len == 0 || !normalize(word, len, path, &path_len))
        return true;
    std::size_t at;
    if (!keep(b, path, path_len, &at) || !dirs.push(DepsSpan{at, path_len}))
        return no_memory(b);
    return true;
}

}  // namespace

bool read_options(Builder &b, const char *options)
{
    char *word = static_cast<char *>(mem_alloc(std::strlen(options) + 1));
    if (word == nullptr)
        return no_memory(b);
    Grow<DepsSpan> *pending = nullptr;  // the option whose directory is the next word
    bool done = split_words(options, word, [&](const char *w, std::size_t len, bool usable) {
        if (pending != nullptr) {
            Grow<DepsSpan> *dirs = pending;
            pending = nullptr;
            return !usable || add_search_dir(b, *dirs, w, len);
        }
        if (!usable)
            return true;
        if (std::strcmp(w, "-I") == 0)
            pending = &b.angle_dirs;
        else if (std::strcmp(w, "-iquote") == 0)
            pending = &b.quote_dirs;
        else if (std::strncmp(w, "-iquote", 7) == 0)
            return add_search_dir(b, b.quote_dirs, w + 7, len - 7);
        else if (std::strncmp(w, "-I", 2) == 0 && std::strcmp(w, "-I-") != 0)
            return add_search_dir(b, b.angle_dirs, w + 2, len - 2);
        return true;
    });
    mem_free(word);
    return done;
}

}  // namespace unix_deps_internal
