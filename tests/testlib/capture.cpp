// Capturing standard error into a temporary file; standard output sent to it.
#include "testlib/capture.h"

#include <unistd.h>

#include <cstdlib>

// Swaps descriptor 2 itself, so output that bypasses the stderr stream is caught too. Both take()
// and the destructor call restore(), where a negative saved_ makes the second call do nothing.
StderrCapture::StderrCapture()
{
    std::fflush(stderr);
    file_ = std::tmpfile();
    saved_ = dup(2);
    if (file_ == nullptr || saved_ < 0 || dup2(fileno(file_), 2) < 0) {
        std::perror("StderrCapture");
        std::abort();
    }
}

StderrCapture::~StderrCapture()
{
    restore();
    if (file_ != nullptr)
        std::fclose(file_);
}

void StderrCapture::restore()
{
    if (saved_ < 0)
        return;
    std::fflush(stderr);
    dup2(saved_, 2);
    close(saved_);
    saved_ = -1;
}

std::string StderrCapture::take()
{
    restore();
    std::string text;
    if (file_ == nullptr)
        return text;
    // Descriptor 2 shared this file's offset, so reading would otherwise start at the end.
    std::rewind(file_);
    char block[4096];
    for (std::size_t n; (n = std::fread(block, 1, sizeof block, file_)) > 0;)
        text.append(block, n);
    std::fclose(file_);
    file_ = nullptr;
    return text;
}

void stdout_to_stderr()
{
    std::fflush(stdout);
    dup2(2, 1);
}
