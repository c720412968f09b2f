// Fuzz target for gen_closure_join: a directory and a name (the input split
// at its first line feed) over a file system of the target's own, where a
// component is a directory unless it starts with 'f' (a file) or 'n' (no
// such entry). The path must be the one a reference model of the rules
// gives, fit the buffer, hold no empty or "." component, and join to itself.
#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "generator/closure.h"
#include "platform/dos/ops.h"

namespace {

void check(bool ok)
{
    if (!ok)
        std::abort();
}

bool model_is_directory(const std::string &path)
{
    std::size_t slash = path.rfind('/');
    char first = path[slash == std::string::npos ? 0 : slash + 1];
    return first != 'f' && first != 'n';
}

int fake_lstat(const char *name, struct stat *st)
{
    std::string path(name);
    check(!path.empty() && path.back() != '/');
    std::size_t slash = path.rfind('/');
    if (path[slash == std::string::npos ? 0 : slash + 1] == 'n') {
        errno = ENOENT;
        return -1;
    }
    *st = {};
    st->st_mode = model_is_directory(path) ? S_IFDIR | 0755 : S_IFREG | 0644;
    return 0;
}

const DosOps &fake_ops()
{
    static DosOps ops = [] {
        DosOps o = dos_system_ops;
        o.lstat = fake_lstat;
        return o;
    }();
    return ops;
}

// The rules of closure.h on whole, the joined text.
std::string model_join(const std::string &whole)
{
    const bool absolute = !whole.empty() && whole[0] == '/';
    std::vector<std::string> parts;
    auto joined = [&] {
        std::string s = absolute ? "/" : "";
        for (std::size_t i = 0; i < parts.size(); ++i)
            s += (i > 0 ? "/" : "") + parts[i];
        return s;
    };
    std::size_t at = 0;
    while (at <= whole.size()) {
        std::size_t end = whole.find('/', at);
        if (end == std::string::npos)
            end = whole.size();
        std::string part = whole.substr(at, end - at);
        at = end + 1;
        if (part.empty() || part == ".")
            continue;
        if (part != "..")
            parts.push_back(part);
        else if (!parts.empty() && parts.back() != ".." && model_is_directory(joined()))
            parts.pop_back();
        else if (!(absolute && parts.empty()))  // the root's parent is the root
            parts.push_back(part);
    }
    return joined();
}

// gen_closure_join into a buffer of exactly CLOSURE_PATH_MAX bytes, so that
// a write past it is caught.
bool join(const std::string &dir, const std::string &name, std::string *out)
{
    char *buffer = static_cast<char *>(std::malloc(CLOSURE_PATH_MAX));
    check(buffer != nullptr);
    const DosOps *before = dos_install(&fake_ops());
    bool ok = gen_closure_join(dir.c_str(), name.c_str(), buffer);
    dos_install(before);
    if (ok) {
        check(std::memchr(buffer, '\0', CLOSURE_PATH_MAX) != nullptr);
        *out = buffer;
    }
    std::free(buffer);
    return ok;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    std::string input(reinterpret_cast<const char *>(data), size);
    std::size_t line = input.find('\n');
    std::string dir = line == std::string::npos ? "" : input.substr(0, line);
    std::string name = line == std::string::npos ? input : input.substr(line + 1);
    dir = dir.substr(0, dir.find('\0'));
    name = name.substr(0, name.find('\0'));
    if (!dir.empty() && dir.back() != '/')
        dir += '/';  // what the callers hand in

    std::string whole = name[0] == '/' ? name : dir + name;
    std::string path;
    bool ok = join(dir, name, &path);
    check(ok == (whole.size() < CLOSURE_PATH_MAX));
    if (!ok)
        return 0;
    check(path.size() < CLOSURE_PATH_MAX);
    check(path == model_join(whole));
    check((path[0] == '/') == (whole[0] == '/'));
    check(path.find("//") == std::string::npos);
    const std::string framed = "/" + path + "/";
    check(framed.find("/./") == std::string::npos);
    check(path.size() <= 1 || path.back() != '/');
    std::string again;
    check(join("", path, &again) && again == path);
    return 0;
}
