/* Preloaded under a whole run of braxol: makes one chosen allocation of the
 * process fail, counting every malloc, calloc and realloc from the start,
 * whoever makes it (our code, curses, the C library).
 *
 * BRAXOL_OOM_FAIL=n    the n-th request returns null with errno ENOMEM
 * BRAXOL_OOM_REPORT=f  at a normal exit, "<requests> <failed>" is written to f
 * BRAXOL_OOM_TRACE=f   the call stack of the failed request is written to f, and
 *                      that of a crash after it is added
 */
#define _GNU_SOURCE
#include <errno.h>
#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <stddef.h>
#include <stdlib.h>
#include <unistd.h>

extern void *__libc_malloc(size_t size);
extern void *__libc_calloc(size_t count, size_t size);
extern void *__libc_realloc(void *block, size_t size);

static void write_stack(int flags);

static long requests;
static long fail_at = -2; /* -2: not read yet, -1: never */
static int failed;

static long read_number(const char *s)
{
    long n = 0;
    if (s == NULL || *s == '\0')
        return -1;
    for (; *s; ++s) {
        if (*s < '0' || *s > '9')
            return -1;
        n = n * 10 + (*s - '0');
    }
    return n;
}

/* True when this request is the one to fail. getenv does not allocate. */
static int should_fail(void)
{
    if (fail_at == -2)
        fail_at = read_number(getenv("BRAXOL_OOM_FAIL"));
    ++requests;
    if (requests != fail_at)
        return 0;
    failed = 1;
    /* backtrace may allocate on its first use: those requests count but never fail. */
    write_stack(O_TRUNC);
    errno = ENOMEM;
    return 1;
}

void *malloc(size_t size) { return should_fail() ? NULL : __libc_malloc(size); }

void *calloc(size_t count, size_t size) { return should_fail() ? NULL : __libc_calloc(count, size); }

void *realloc(void *block, size_t size) { return should_fail() ? NULL : __libc_realloc(block, size); }

static void put_number(char **at, long n)
{
    char digits[24];
    int k = 0;
    do {
        digits[k++] = (char)('0' + n % 10);
        n /= 10;
    } while (n > 0);
    while (k > 0)
        *(*at)++ = digits[--k];
}

static void write_stack(int flags)
{
    const char *trace = getenv("BRAXOL_OOM_TRACE");
    if (trace == NULL || *trace == '\0')
        return;
    void *frames[32];
    int depth = backtrace(frames, 32);
    int fd = open(trace, O_WRONLY | O_CREAT | O_CLOEXEC | flags, 0644);
    if (fd >= 0) {
        if (flags & O_APPEND) {
            ssize_t ignored = write(fd, "crash:\n", 7);
            (void)ignored;
        }
        backtrace_symbols_fd(frames, depth, fd);
        close(fd);
    }
}

/* The program's own crash handler hands a fault on to the handler it found,
 * this one, which adds where the crash happened to the trace. */
static void on_crash(int sig)
{
    write_stack(O_APPEND);
    signal(sig, SIG_DFL);
    raise(sig);
}

__attribute__((constructor)) static void start(void)
{
    const char *trace = getenv("BRAXOL_OOM_TRACE");
    if (trace == NULL || *trace == '\0')
        return;
    signal(SIGSEGV, on_crash);
    signal(SIGBUS, on_crash);
}

__attribute__((destructor)) static void report(void)
{
    const char *path = getenv("BRAXOL_OOM_REPORT");
    if (path == NULL || *path == '\0')
        return;
    char line[64];
    char *at = line;
    put_number(&at, requests);
    *at++ = ' ';
    put_number(&at, failed);
    *at++ = '\n';
    int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    ssize_t ignored = write(fd, line, (size_t)(at - line));
    (void)ignored;
    close(fd);
}
