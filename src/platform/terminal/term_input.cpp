// The input loop of the terminal front end: one poll on the terminal and on
// the signal handlers' wake-up pipe, bytes decoded into PC keys as they
// complete, and an Esc alone taken once its delay has passed.
#include "platform/terminal/term_input.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <poll.h>
#include <unistd.h>

#include "platform/pc/pc.h"
#include "platform/terminal/term_events.h"
#include "platform/terminal/term_front.h"
#include "platform/terminal/term_guard.h"

namespace {

constexpr int DEFAULT_ESC_DELAY_MS = 25;

int esc_delay_from_environment()
{
    const char *s = std::getenv("ESCDELAY");
    if (s == nullptr || *s == '\0')
        return DEFAULT_ESC_DELAY_MS;
    char *end = nullptr;
    long v = std::strtol(s, &end, 10);
    if (*end != '\0' || v < 0 || v > 10000)
        return DEFAULT_ESC_DELAY_MS;
    return static_cast<int>(v);
}

void decode_input(bool timed_out)
{
    TermFront &f = term_front;
    int used = 0;
    while (used < f.input_length) {
        std::uint16_t code = 0;
        int n = term_keys_decode(&f.keys, f.input + used, f.input_length - used, timed_out, &code);
        if (n == 0)
            break;
        if (code != 0)
            pc_push_key(code);
        used += n;
    }
    std::memmove(f.input, f.input + used, static_cast<std::size_t>(f.input_length - used));
    f.input_length -= used;
}

// Reads what the terminal sent; false when it is gone.
bool read_input()
{
    TermFront &f = term_front;
    ssize_t n = read(f.in_fd, f.input + f.input_length, static_cast<std::size_t>(TERM_INPUT_MAX - f.input_length));
    if (n > 0) {
        f.input_length += static_cast<int>(n);
        f.last_byte_us = term_front_now_us();
        return true;
    }
    return n < 0 && (errno == EINTR || errno == EAGAIN);
}

// Reads the terminal and answers events until deadline_us (-1: none) and,
// with until_key, no longer than until a key is queued.
void take_input(long long deadline_us, bool until_key)
{
    TermFront &f = term_front;
    for (;;) {
        long long now = term_front_now_us();
        long long wait = deadline_us < 0 ? -1 : (deadline_us > now ? deadline_us - now : 0);
        if (f.input_length > 0) {
            long long left = 1000LL * f.esc_delay_ms - (now - f.last_byte_us);
            if (left < 0)
                left = 0;
            if (wait < 0 || left < wait)
                wait = left;
        }
        if (until_key && pc_queued_keys() > 0)
            wait = 0;
        pollfd fds[2] = {{f.in_fd, POLLIN, 0}, {f.wake[0], POLLIN, 0}};
        timespec timeout = {static_cast<time_t>(wait / 1000000), static_cast<long>(wait % 1000000 * 1000)};
        int ready = ppoll(fds, 2, wait < 0 ? nullptr : &timeout, nullptr);
        if (ready > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) && !read_input())
            term_guard_die(SIGHUP);  // the terminal hung up
        if (ready > 0 && (fds[1].revents & POLLIN)) {
            char drain[64];
            while (read(f.wake[0], drain, sizeof drain) > 0) {}
        }
        term_events_handle();
        decode_input(false);
        if (f.input_length > 0 && term_front_now_us() - f.last_byte_us >= 1000LL * f.esc_delay_ms)
            decode_input(true);
        if (until_key && pc_queued_keys() > 0)
            break;
        if (deadline_us >= 0 && term_front_now_us() >= deadline_us)
            break;
    }
}

}  // namespace

void term_input_set_up(const char *term_name, const char *(*terminfo)(const char *cap))
{
    term_keys_init(&term_front.keys, term_name, term_front.utf8);
    term_keys_add_terminfo(&term_front.keys, terminfo);
    term_front.esc_delay_ms = esc_delay_from_environment();
    term_front.input_length = 0;
}

void term_input_pump(int timeout_ms)
{
    take_input(timeout_ms < 0 ? -1 : term_front_now_us() + 1000LL * timeout_ms, true);
}

void term_input_idle(int timeout_us) { take_input(term_front_now_us() + timeout_us, false); }
