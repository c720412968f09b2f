// The Unix scan's one "Scanning" pop-up over a whole run: at every source
// opened, the terminal shows it with its frame and how far the scan is; its
// frame is drawn once, not once a file; and its text changes at most every
// tenth of a second of the clock (the headless clock moves one hundredth a
// reading).
#include <fcntl.h>

#include <cstdio>
#include <string>
#include <vector>

#include "../gen_fixture.h"
#include "generator/unix/makefile_unix.h"
#include "platform/dos/ops.h"

namespace {

// What the run did, in order: every source opened (the last present then),
// every frame corner and every "Scanning" text written (with the last clock
// reading before it).
struct Event {
    enum Kind { Open, Frame, Text } kind;
    std::string text;  // the name opened, or the text written
    std::uint16_t ticks;
    HeadlessFrame shown;
};
std::vector<Event> events;
std::uint16_t last_ticks = 0;
DosOps watching;

bool is_source(const std::string &n) { return n.size() > 2 && (n.ends_with(".c") || n.ends_with(".h")); }

// With freeze_files set, the clock stands still from the first source opened
// to the last (the freeze_files-th), and its readings meanwhile are counted.
std::size_t freeze_files = 0;
std::size_t sources_opened = 0;
bool frozen = false;
int frozen_reads = 0;

int watch_open(const char *name, int flags, mode_t mode)
{
    if (is_source(name) && !headless_presents().empty()) {
        events.push_back({Event::Open, name, last_ticks, headless_presents().back()});
        ++sources_opened;
        frozen = freeze_files > 0 && sources_opened < freeze_files;
    }
    return dos_system_ops.open(name, flags, mode);
}

std::uint16_t watch_ticks()
{
    if (frozen) {
        ++frozen_reads;
        return last_ticks;
    }
    last_ticks = tap.pc.drv_ticks();
    return last_ticks;
}

void watch_write(std::int16_t row, std::int16_t col, const Cell *cells, std::int16_t count)
{
    std::string text;
    for (std::int16_t i = 0; i < count; ++i)
        text += static_cast<char>(cell_char(cells[i]));
    // The corners of the shadow frame the status pop-up is drawn in.
    if (text.find('\xDA') != std::string::npos || text.find('\xD4') != std::string::npos)
        events.push_back({Event::Frame, text, last_ticks, {}});
    else if (text.find("Scanning") != std::string::npos)
        events.push_back({Event::Text, text, last_ticks, {}});
    tap_write_cells(row, col, cells, count);
}

class UnixScanProgress : public GenDir {
protected:
    void SetUp() override
    {
        format = &gen_unix_format;
        GenDir::SetUp();
        events.clear();
        freeze_files = 0;
        sources_opened = 0;
        frozen = false;
        frozen_reads = 0;
        tap.table.drv_ticks = watch_ticks;
        tap.table.drv_write_cells = watch_write;
        watching = dos_system_ops;
        watching.open = watch_open;
        dos_install(&watching);
    }
    void TearDown() override
    {
        dos_install(nullptr);
        GenDir::TearDown();
    }

    // A run over count sources (s00.c ..) and count / 4 headers (h00.h ..),
    // every one ignored; the names in the order the scan reads them.
    std::vector<std::string> run(int count)
    {
        std::vector<std::string> files;
        char name[16];
        for (int i = 0; i < count; ++i) {
            std::snprintf(name, sizeof name, "h%02d.h", i);
            if (i < count / 4)
                files.emplace_back(name);
        }
        for (int i = 0; i < count; ++i) {
            std::snprintf(name, sizeof name, "s%02d.c", i);
            files.emplace_back(name);
        }
        for (const std::string &f : files)
            put_file(f, "int x;\n");
        Keys script = ACCEPT_PANEL;
        for (std::size_t i = 0; i < files.size(); ++i)
            script = script + AS_IGNORED;
        keys(script + FINISH);
        gen_run(format);
        return files;
    }
};

// "Scanning NAME (k of n)" as the pop-up shows it, its k; 0 when text is not one.
std::size_t reading_at(const std::string &text, const std::vector<std::string> &files)
{
    for (std::size_t k = 1; k <= files.size(); ++k) {
        std::string wanted =
            "Scanning " + files[k - 1] + " (" + std::to_string(k) + " of " + std::to_string(files.size()) + ")";
        if (text.find(wanted) != std::string::npos)
            return k;
    }
    return 0;
}

TEST_F(UnixScanProgress, OnePopUpFramedOnceSaysHowFarAtMostEveryTenthOfASecond)
{
    std::vector<std::string> files = run(40);

    std::size_t first_open = events.size(), last_open = 0;
    for (std::size_t i = 0; i < events.size(); ++i)
        if (events[i].kind == Event::Open) {
            first_open = std::min(first_open, i);
            last_open = i;
        }
    ASSERT_LT(first_open, events.size());

    // At each file opened, the terminal shows the pop-up with its frame and a
    // file already reached.
    std::size_t opened = 0;
    for (std::size_t i = first_open; i <= last_open; ++i) {
        if (events[i].kind != Event::Open)
            continue;
        ++opened;
        SCOPED_TRACE(events[i].text);
        Shot shot{events[i].shown.rows, events[i].shown.attrs, 0};
        std::size_t k = reading_at(popup_text(shot, GEN_MESSAGE_ATTR), files);
        EXPECT_GE(k, 1u) << popup_text(shot, GEN_MESSAGE_ATTR);
        EXPECT_LE(k, opened);
        std::string all;
        for (const std::string &row : events[i].shown.rows)
            all += row;
        EXPECT_NE(all.find('\xDA'), std::string::npos);
        EXPECT_NE(all.find('\xBC'), std::string::npos);
    }
    EXPECT_EQ(opened, files.size());

    // The frame was drawn before the first file was read, never after; the
    // texts came in order, ten hundredths apart at least, and more than one.
    std::vector<std::pair<std::size_t, std::uint16_t>> texts;
    for (std::size_t i = 0; i < events.size(); ++i) {
        if (events[i].kind == Event::Frame && i > first_open && i < last_open)
            ADD_FAILURE() << "a frame drawn during the scan: " << events[i].text;
        if (events[i].kind == Event::Text && i < last_open)
            texts.emplace_back(reading_at(events[i].text, files), events[i].ticks);
    }
    ASSERT_GE(texts.size(), 3u);
    EXPECT_EQ(texts.front().first, 1u);
    for (std::size_t i = 1; i < texts.size(); ++i) {
        EXPECT_GT(texts[i].first, texts[i - 1].first);
        EXPECT_GE(texts[i].second - texts[i - 1].second, 10) << "update " << i;
    }
    // Texts of one pop-up: at most one more than the tenths the scan took.
    std::uint16_t took = static_cast<std::uint16_t>(events[last_open].ticks - events[first_open].ticks);
    EXPECT_LE(texts.size(), took / 10u + 1);

    // Taken down before the first question.
    ASSERT_FALSE(tap.shots.empty());
    for (const Shot &s : tap.shots)
        if (!question_title(s).empty()) {
            EXPECT_EQ(popup_text(s, GEN_MESSAGE_ATTR).find("Scanning"), std::string::npos);
            break;
        }
}

// The machine answers a third reading of the clock within one hundredth
// only when the next hundredth begins: while the clock stands still, the scan
// reads it ever more rarely, not once a file, and shows no other text.
TEST_F(UnixScanProgress, AStillClockIsReadEverMoreRarely)
{
    freeze_files = 300 + 300 / 4;
    std::vector<std::string> files = run(300);
    ASSERT_EQ(sources_opened, files.size());
    EXPECT_GE(frozen_reads, 2);
    EXPECT_LE(frozen_reads, 6);
    int texts = 0;
    for (const Event &e : events)
        texts += e.kind == Event::Text ? 1 : 0;
    EXPECT_EQ(texts, 1);
}

}  // namespace
