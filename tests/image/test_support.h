// Shared test helpers of the image layer: a recording display driver with an
// in-memory screen, and fatal-error expectations on code and detail.
#pragma once
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "display/driver.h"
#include "display/fatal.h"
#include "image/image.h"
#include "testlib/capture.h"
#include "testlib/mem_fault.h"

// The recorder's screen: rows x columns cells, initially '.' in 0x00, so that untouched cells show.
constexpr int REC_ROWS = 25;
constexpr int REC_COLS = 80;

// Installs the recording driver and clears its screen.
void rec_install();
std::string rec_row(int row);
Attribute rec_attr(int row, int col);
// Number of drv_write_cells calls since rec_install.
int rec_writes();

// The line fatal_error prints for a code and detail, as a regular expression.
std::string fatal_pattern(int code, int detail);

// The statement ends the process through fatal_error with that code and detail.
// Standard output is sent to standard error so that the printed line is matched.
#define EXPECT_FATAL(statement, code, detail)                                                                          \
    EXPECT_EXIT(                                                                                                       \
        {                                                                                                              \
            stdout_to_stderr();                                                                                        \
            statement;                                                                                                 \
        },                                                                                                             \
        ::testing::ExitedWithCode(EXIT_FATAL), fatal_pattern((code), (detail)))

// A fresh image on the recording driver, destroyed after the test.
class FreshImage : public ::testing::Test {
protected:
    void SetUp() override
    {
        errno = 0;
        rec_install();
        image = img_create();
        ASSERT_NE(image, nullptr);
    }
    void TearDown() override
    {
        mem_fail_off();
        if (image)
            img_destroy(image);
    }
    Image *image = nullptr;
};
