// Reading a file whole into a growing buffer: the number of reads, growth
// only for a byte beyond a full buffer, the limit, and a failed read or
// growth leaving a buffer that is still whole.
#include <gtest/gtest.h>

#include <string>

#include "generator/include_scan.h"
#include "platform/dos/file.h"
#include "platform/dos/ops.h"
#include "platform/dos/scratch_dir.h"
#include "support/mem.h"
#include "testlib/dos_fault.h"
#include "testlib/mem_fault.h"

namespace {

class ReadText : public ScratchDir {
protected:
    unsigned char *buffer = nullptr;
    std::size_t size = 0;
    std::size_t got = 0;

    void TearDown() override
    {
        mem_fail_off();
        dos_fail_nth(DosCall::READ, 0);
        mem_free(buffer);
        ScratchDir::TearDown();
    }

    // Reads the file named into buffer.
    ScanRead read(const std::string &name, std::size_t limit)
    {
        int handle = dos_open(name.c_str());
        EXPECT_GE(handle, 0);
        ScanRead result = gen_read_text(handle, limit, &buffer, &size, &got);
        dos_close(handle);
        return result;
    }

    std::string text() const { return std::string(reinterpret_cast<const char *>(buffer), got); }
};

std::string pattern(std::size_t len)
{
    std::string text(len, ' ');
    for (std::size_t i = 0; i < len; ++i)
        text[i] = static_cast<char>('a' + i % 26);
    return text;
}

// The reads under the table in force, counted.
long g_reads = 0;
const DosOps *g_counted = nullptr;
ssize_t counting_read(int handle, void *into, std::size_t count)
{
    ++g_reads;
    return g_counted->read(handle, into, count);
}

TEST_F(ReadText, AFileThatFitsIsReadByOneReadAndAFullOneGrowsOnlyForMore)
{
    const struct {
        std::size_t len;
        std::size_t limit;
        long reads;
        std::size_t size;  // of the buffer afterwards
    } cases[] = {
        {100, 1u << 20, 1, SCAN_BUFFER_SIZE},                               // shorter than the buffer
        {SCAN_BUFFER_SIZE - 1, SCAN_BUFFER_SIZE - 1, 1, SCAN_BUFFER_SIZE},  // the DOS scan's limit
        {SCAN_BUFFER_SIZE - 1, 1u << 20, 2, SCAN_BUFFER_SIZE},              // full: a probe finds no more
        {SCAN_BUFFER_SIZE, 1u << 20, 3, 2 * SCAN_BUFFER_SIZE},              // a byte more: grown once
        {300000, 1u << 20, 7, 8 * SCAN_BUFFER_SIZE},
        {300000, 100000, 3, 100001},  // no more than the limit
    };
    g_counted = &dos_ops();
    DosOps counting = *g_counted;
    counting.read = counting_read;
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.len << " bytes, limit " << c.limit);
        put_file("f.c", pattern(c.len));
        buffer = static_cast<unsigned char *>(mem_alloc(SCAN_BUFFER_SIZE));
        size = SCAN_BUFFER_SIZE;
        g_reads = 0;
        const DosOps *before = dos_install(&counting);
        ScanRead result = read("f.c", c.limit);
        dos_install(before);
        EXPECT_EQ(result, ScanRead::Done);
        EXPECT_EQ(g_reads, c.reads);
        EXPECT_EQ(size, c.size);
        std::size_t len = c.len < c.limit ? c.len : c.limit;
        EXPECT_EQ(text(), pattern(len));
        EXPECT_EQ(buffer[got], 0);
        mem_free(buffer);
        buffer = nullptr;
    }
}

// A read that fails, the first or a later one, fails the whole; the buffer
// stays one block of its size.
TEST_F(ReadText, AFailedReadIsReported)
{
    put_file("f.c", pattern(200000));
    for (long n : {1, 2, 4}) {
        dos_fail_nth(DosCall::READ, n);
        EXPECT_EQ(read("f.c", 1u << 20), ScanRead::ReadError) << n;
        ASSERT_NE(buffer, nullptr);
        buffer[size - 1] = 0;
    }
}

TEST_F(ReadText, WithoutABufferOneIsMade)
{
    put_file("empty.c", "");
    ASSERT_EQ(read("empty.c", 1u << 20), ScanRead::Done);
    EXPECT_EQ(got, 0u);
    EXPECT_EQ(size, SCAN_BUFFER_SIZE);
    EXPECT_EQ(buffer[0], 0);
}

TEST_F(ReadText, AFailedGrowthKeepsTheBufferItHad)
{
    put_file("f.c", pattern(100000));
    buffer = static_cast<unsigned char *>(mem_alloc(SCAN_BUFFER_SIZE));
    size = SCAN_BUFFER_SIZE;
    unsigned char *had = buffer;
    mem_fail_nth(1);
    EXPECT_EQ(read("f.c", 1u << 20), ScanRead::NoMemory);
    EXPECT_EQ(buffer, had);
    EXPECT_EQ(size, SCAN_BUFFER_SIZE);

    mem_free(buffer);
    buffer = nullptr;
    size = 0;
    mem_fail_nth(1);
    EXPECT_EQ(read("f.c", 1u << 20), ScanRead::NoMemory);
    EXPECT_EQ(buffer, nullptr);
    EXPECT_EQ(size, 0u);
}

}  // namespace
