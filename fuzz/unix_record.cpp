// Fuzz target for the reading back of a --unix makefile's record: arbitrary
// bytes as the lines after braxol's first line, the checksum made to fit, as
// a forger would. For every input read as braxol's own, no setting may hold
// a control byte (none could start a line of the new makefile), and the
// record written back from what was read must read back the same and write
// the same bytes again.
#include <sys/types.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "generator/file_list.h"
#include "generator/format.h"
#include "generator/state.h"
#include "generator/unix/unix_rerun.h"
#include "platform/dos/ops.h"
#include "support/crc32.h"

namespace {

void check(bool ok)
{
    if (!ok)
        std::abort();
}

constexpr int FAKE_OUTPUT = 1000;  // a handle only the table below knows
std::string g_written;
std::string g_makefile;  // in a directory of this run's own

ssize_t capture_write(int handle, const void *buffer, std::size_t size)
{
    if (handle != FAKE_OUTPUT)
        return dos_system_ops.write(handle, buffer, size);
    g_written.append(static_cast<const char *>(buffer), size);
    return static_cast<ssize_t>(size);
}

const DosOps &capture_ops()
{
    static DosOps ops = [] {
        DosOps o = dos_system_ops;
        o.write = capture_write;
        return o;
    }();
    return ops;
}

// What a writer puts on output, as text.
template <class Write> std::string captured(Write write)
{
    g_written.clear();
    MakeOutput output{};
    output.file = FAKE_OUTPUT;
    const DosOps *before = dos_install(&capture_ops());
    write(&output);
    dos_install(before);
    check(!output.failed);
    return g_written;
}

// Lays down a makefile of braxol's first line and body, its checksum that of
// the body (with edited, one bit off, as after a hand edit), and reads it
// back; record_read as gen_unix_read_back's.
ExistingMakefile read_back(const std::string &body, UnixRecall *recall, bool edited = false,
                           bool *record_read = nullptr)
{
    static const std::string first = captured([](MakeOutput *o) { gen_unix_write_first_line(o); });
    std::string bytes = first + body;
    char hex[9];
    std::uint32_t crc = crc32_update(0, body.data(), body.size()) ^ (edited ? 1u : 0u);
    std::snprintf(hex, sizeof hex, "%08x", static_cast<unsigned>(crc));
    bytes.replace(UNIX_CHECKSUM_AT, 8, hex);
    std::FILE *f = std::fopen(g_makefile.c_str(), "wb");
    check(f != nullptr);
    check(std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size());
    check(std::fclose(f) == 0);
    return gen_unix_read_back(g_makefile.c_str(), recall, record_read);
}

bool shown_whole(const char *value)
{
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(value); *p != 0; ++p)
        if (*p < 0x20 || *p == 0x7F)
            return false;
    return true;
}

// The record that what recall holds writes: its settings, and its answers
// as an inventory of their names.
std::string written_back(const UnixRecall &recall)
{
    FileNode *inventory = nullptr;
    for (std::size_t i = 0; i < recall.answers.size; ++i) {
        const char *name = recall.names.data + recall.answers[i].name_at;
        std::string text = name;
        bool held = false;
        inventory = gen_insert_found(inventory, text.data(), name, &held);
        FileNode *node = inventory;
        for (FileNode *p = inventory; p != nullptr; p = p->next)
            if (std::strcmp(p->disk_name, name) == 0)
                node = p;
        node->disposition = recall.answers[i].disposition;
    }
    const MakeJob job = {&recall.settings, inventory, {}};
    std::string record = captured([&job](MakeOutput *o) { gen_unix_write_record(&job, nullptr, o); });
    gen_free_list(inventory);
    return record;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    char dir[] = "/tmp/braxol-fuzz-record-XXXXXX";
    check(mkdtemp(dir) != nullptr);
    g_makefile = std::string(dir) + "/Makefile";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    std::string body(reinterpret_cast<const char *>(data), size);
    // The same lines in a makefile edited by hand: a record trusted on its
    // own checksum holds what braxol's own would.
    UnixRecall kept{};
    bool record_read = false;
    ExistingMakefile kind = read_back(body, &kept, true, &record_read);
    if (record_read) {
        check(kind == ExistingMakefile::EDITED);
        const MakeSettings &k = kept.settings;
        for (const char *value : {k.exe_options, k.obj_options, k.link_prefix, k.link_suffix, k.librarian_name,
                                  k.project_library, k.librarian_prefix, k.librarian_suffix})
            check(shown_whole(value));
    }
    gen_unix_forget(&kept);
    UnixRecall recall{};
    if (read_back(body, &recall) != ExistingMakefile::OURS) {
        gen_unix_forget(&recall);
        return 0;
    }
    const MakeSettings &s = recall.settings;
    for (const char *value : {s.exe_options, s.obj_options, s.link_prefix, s.link_suffix, s.librarian_name,
                              s.project_library, s.librarian_prefix, s.librarian_suffix})
        check(shown_whole(value));

    std::string once = written_back(recall);
    UnixRecall again{};
    check(read_back(once, &again) == ExistingMakefile::OURS);
    const MakeSettings &t = again.settings;
    const char *const pairs[][2] = {{s.exe_options, t.exe_options},           {s.obj_options, t.obj_options},
                                    {s.link_prefix, t.link_prefix},           {s.link_suffix, t.link_suffix},
                                    {s.librarian_name, t.librarian_name},     {s.project_library, t.project_library},
                                    {s.librarian_prefix, t.librarian_prefix}, {s.librarian_suffix, t.librarian_suffix}};
    for (const auto &pair : pairs)
        check(std::strcmp(pair[0], pair[1]) == 0);
    check(written_back(again) == once);
    gen_unix_forget(&again);
    gen_unix_forget(&recall);
    return 0;
}
