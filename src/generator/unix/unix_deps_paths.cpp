// The closure's paths: spelled shorter, split into a directory and a name,
// joined again, and the better of two names for one file.
#include <cstring>

#include "generator/unix/unix_deps_internal.h"
#include "platform/dos/file.h"

namespace unix_deps_internal {

bool better_name(const char *name, std::size_t len, const char *held, std::size_t held_len)
{
    // Equal lengths let memcmp stay within both names; an identical name is not better, so the
    // held one stays.
    return len < held_len || (len == held_len && std::memcmp(name, held, len) < 0);
}

bool normalize(const char *raw, std::size_t raw_len, char *out, std::size_t *out_len)
{
    std::size_t used = 0;
    // Length of the part that ".." may never remove: 1 for the leading "/" of an absolute path,
    // otherwise 0.
    std::size_t root = 0;
    if (raw_len > 0 && raw[0] == '/')
        out[used++] = '/', root = 1;
    for (std::size_t at = 0; at < raw_len;) {
        while (at < raw_len && raw[at] == '/')
            ++at;
        std::size_t start = at;
        while (at < raw_len && raw[at] != '/')
            ++at;
        std::size_t len = at - start;
        if (len == 0 || (len == 1 && raw[start] == '.'))
            continue;
        if (len == 2 && raw[start] == '.' && raw[start + 1] == '.') {
            // ".." at the root leads back to the root, so "/../x" gives "/x".
            if (root == 1 && used == 1)
                continue;
            std::size_t last = used;
            while (last > root && out[last - 1] != '/')
                --last;
            // A ".." that was kept can't be cancelled by the next one: "../.." stays whole.
            bool last_is_up = used - last == 2 && out[last] == '.' && out[last + 1] == '.';
            if (used > root && !last_is_up) {
                // Ends the prefix built so far, so that the directory test sees just that.
                out[used] = '\0';
                if (dos_is_directory(out)) {
                    // Drops the slash with the component: "a/b" (last 2) leaves "a", while "/a"
                    // leaves "/" and "a" leaves "".
                    used = last > root ? last - 1 : root;
                    continue;
                }
            }
        }
        std::size_t slash = used > root ? 1 : 0;
        // Equality fails too, since the NUL needs a byte.
        if (used + slash + len >= UNIX_DEPS_PATH_MAX)
            return false;
        if (slash != 0)
            out[used++] = '/';
        std::memcpy(out + used, raw + start, len);
        used += len;
    }
    out[used] = '\0';
    *out_len = used;
    return true;
}

std::size_t dir_length(const char *path, std::size_t len)
{
    // "a/b" stops at 2 and gives 1; "x" gives 0.
    while (len > 0 && path[len - 1] != '/')
        --len;
    return len > 1 ? len - 1 : len;  // "/x" keeps its "/"
}

bool join(const char *dir, std::size_t dir_len, const char *name, std::size_t name_len, char *out, std::size_t *out_len)
{
    // An absolute name ignores the directory.
    if (name[0] == '/')
        dir_len = 0;
    std::size_t slash = dir_len > 0 && dir[dir_len - 1] != '/' ? 1 : 0;
    if (dir_len + slash + name_len >= UNIX_DEPS_PATH_MAX)
        return false;
    std::memcpy(out, dir, dir_len);
    if (slash != 0)
        out[dir_len] = '/';
    std::memcpy(out + dir_len + slash, name, name_len);
    *out_len = dir_len + slash + name_len;
    out[*out_len] = '\0';
    return true;
}

}  // namespace unix_deps_internal
