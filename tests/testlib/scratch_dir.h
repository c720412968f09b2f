// A fixture that runs each test inside a fresh temporary directory, and
// small helpers to lay files down in it.
#pragma once
#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "testlib/dos_fault.h"
#include "testlib/mem_fault.h"

inline void put_file(const std::string &name, const std::string &bytes)
{
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out << bytes;
    // A failed assertion returns from this helper alone; the calling test goes on, marked as
    // failed.
    ASSERT_TRUE(out.good()) << name;
}

inline std::string file_bytes(const std::string &name)
{
    // A file that cannot be opened reads as an empty string; exists() tells the two apart.
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline bool exists(const std::string &name)
{
    struct stat st;
    // lstat does not follow links, so a dangling symbolic link counts as existing.
    return lstat(name.c_str(), &st) == 0;
}

class ScratchDir : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A writable array, because mkdtemp replaces the X's in place.
        char pattern[] = "/tmp/braxol_test_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        ASSERT_NE(getcwd(old_cwd_, sizeof old_cwd_), nullptr);
        ASSERT_EQ(chdir(dir_.c_str()), 0);
    }

    void TearDown() override
    {
        // Faults armed by a test must not carry over into the next one.
        mem_fail_off();
        dos_fail_off();
        ASSERT_EQ(chdir(old_cwd_), 0);
        // FTW_DEPTH visits contents before their directory, which remove() needs empty; FTW_PHYS
        // keeps the walk from following links out of the tree.
        nftw(
            dir_.c_str(), [](const char *path, const struct stat *, int, struct FTW *) { return remove(path); }, 16,
            FTW_DEPTH | FTW_PHYS);
    }

    std::string dir_;

private:
    char old_cwd_[4096] = {};
};
