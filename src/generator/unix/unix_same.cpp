// The comparison of two files a block at a time, some lines passed over.
#include "generator/unix/unix_same.h"

#include "platform/dos/file.h"

namespace {

// A file read a byte at a time, two of its lines passed over.
struct LinesRead {
    int handle;
    int skip_a;
    int skip_b;
    char block[8192];
    long used = 0;
    long at = 0;
    int line = 1;
    bool failed = false;

    LinesRead(const char *name, int a, int b) : handle(dos_open(name)), skip_a(a), skip_b(b), block{}
    {
        failed = handle < 0;
    }
    ~LinesRead()
    {
        if (handle >= 0)
            dos_close(handle);
    }
    LinesRead(const LinesRead &) = delete;
    LinesRead &operator=(const LinesRead &) = delete;

    // The next byte compared, or -1 at the end or on a failure.
    int next()
    {
        for (;;) {
            if (at == used) {
                used = failed ? -1 : dos_read(handle, block, sizeof block);
                at = 0;
                if (used <= 0) {
                    failed = failed || used < 0;
                    used = 0;
                    return -1;
                }
            }
            char c = block[at++];
            bool passed = line == skip_a || line == skip_b;
            if (c == '\n')
                ++line;
            if (!passed)
                return static_cast<unsigned char>(c);
        }
    }
};

}  // namespace

bool gen_unix_same_files(const char *one, const char *other, int skip_a, int skip_b)
{
    LinesRead a(one, skip_a, skip_b);
    LinesRead b(other, skip_a, skip_b);
    int last = skip_a > skip_b ? skip_a : skip_b;
    for (;;) {
        int x = a.next();
        int y = b.next();
        if (x != y)
            return false;
        if (x < 0)
            return !a.failed && !b.failed && a.line > last && b.line > last;
    }
}
