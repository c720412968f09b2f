// Text streams over binary handles.
#include "platform/dos/text.h"

#include <cerrno>
#include <cstddef>

#include "platform/dos/file.h"
#include "support/mem.h"

namespace {
constexpr unsigned char CTRL_Z = 0x1A;
constexpr std::size_t TEXT_BLOCK = 4096;
}  // namespace

// Bytes from pos up to used are read but not yet delivered; pos equal to used asks for a refill.
// Once ended is set, the handle is not read again.
struct DosText {
    int handle;
    bool ended;
    std::size_t used;
    std::size_t pos;
    unsigned char block[TEXT_BLOCK];
};

DosText *dos_text_open(const char *name)
{
    int handle = dos_open(name);
    if (handle < 0)
        return nullptr;
    auto *text = static_cast<DosText *>(mem_alloc(sizeof(DosText)));
    if (text == nullptr) {
        dos_close(handle);
        // Set after dos_close, which could overwrite errno.
        errno = ENOMEM;
        return nullptr;
    }
    text->handle = handle;
    text->ended = false;
    text->used = 0;
    text->pos = 0;
    return text;
}

// The bytes A, CR, LF, B, 1Ah, C come out as A, LF, B and then DOS_TEXT_END on every further call.
int dos_text_getc(DosText *text)
{
    for (;;) {
        if (text->ended)
            return DOS_TEXT_END;
        if (text->pos == text->used) {
            long n = dos_read(text->handle, text->block, TEXT_BLOCK);
            // End of file and a read error both end the text here.
            if (n <= 0) {
                text->ended = true;
                continue;
            }
            text->used = static_cast<std::size_t>(n);
            text->pos = 0;
        }
        // Unsigned, so that byte FFh returns 255 and not -1, which is DOS_TEXT_END.
        unsigned char c = text->block[text->pos++];
        if (c == '\r')
            continue;
        if (c == CTRL_Z) {
            text->ended = true;
            continue;
        }
        return c;
    }
}

void dos_text_close(DosText *text)
{
    if (text == nullptr)
        return;
    dos_close(text->handle);
    mem_free(text);
}
