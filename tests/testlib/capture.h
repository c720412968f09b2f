// Standard error captured while a test runs the code under test: descriptor
// 2 (and the stderr stream written through it) goes to an unnamed temporary
// file from construction until take(). And standard output sent to standard
// error, for a death test that matches what the program prints.
#pragma once
#include <cstdio>
#include <string>

class StderrCapture {
public:
    StderrCapture();
    ~StderrCapture();  // puts standard error back if take() was not called
    StderrCapture(const StderrCapture &) = delete;
    StderrCapture &operator=(const StderrCapture &) = delete;

    // Puts standard error back and returns everything written meanwhile.
    std::string take();

private:
    void restore();
    std::FILE *file_ = nullptr;
    int saved_ = -1;  // the descriptor standard error had before
};

// In a death test's child: what the program prints on standard output (the
// line of fatal_error) goes to standard error, where the death test reads it.
void stdout_to_stderr();
