// Fuzz target for terminal input decoding: arbitrary bytes never crash or
// hang the decoder, it always makes progress once the Esc delay has passed,
// and every key it yields is one of the PC codes it knows.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/pc/keys.h"
#include "platform/terminal/term_keys.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    TermKeys keys;
    term_keys_init(&keys, (data[0] & 1) ? "putty" : "xterm", (data[0] & 2) != 0);
    if (data[0] & 4) {
        term_keys_add(&keys, "\x1b[L", KEY_INS);
        term_keys_add(&keys,
                      "\x1b"
                      "A",
                      KEY_UP);
    }
    const std::uint8_t *p = data + 1;
    int len = static_cast<int>(size - 1);
    // Bytes arrive in pieces; within a piece no delay passes, between some pieces it does.
    while (len > 0) {
        bool timed_out = (p[0] & 0x80) == 0 && len % 3 == 0;
        std::uint16_t code = 0xFFFF;
        int n = term_keys_decode(&keys, p, len, timed_out, &code);
        if (n < 0 || n > len)
            std::abort();
        if (n == 0) {
            if (timed_out)
                std::abort();  // no progress after the delay: the front end would hang
            n = term_keys_decode(&keys, p, len, true, &code);
            if (n <= 0 || n > len)
                std::abort();
        }
        if (code != 0 && !term_keys_known(code))
            std::abort();
        p += n;
        len -= n;
    }
    return 0;
}
