// FileNode lists: sorted insertion without duplicates, lookup, last record
// and removal.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gen_fixture.h"
#include "generator/file_list.h"
#include "support/mem.h"

namespace {

// Every record's prev names the record before it, which the scan's quick
// removal relies on.
bool prev_links_ok(const FileNode *list)
{
    // Starting from null demands that the head's prev is null too, and an empty list passes.
    const FileNode *before = nullptr;
    for (const FileNode *p = list; p != nullptr; before = p, p = p->next)
        if (p->prev != before)
            return false;
    return true;
}

// Inserts the texts one by one in the order given, so a case decides where each insertion takes
// place. The caller frees the list.
FileNode *build(const std::vector<std::string> &texts)
{
    FileNode *list = nullptr;
    // The loop variable is a copy on purpose: insertion upper-cases the text it is given in place,
    // and the case's own strings are const.
    for (std::string t : texts)
        list = gen_insert_sorted(list, t.data());
    return list;
}

TEST(FileNodeList, InsertionKeepsByteOrderAndDropsDuplicates)
{
    // The expected orders show that comparison follows upper-casing: '[' and '_' lie between 'Z'
    // and 'a' in ASCII, so they come after A and Z here but would come before a lower-case a. The
    // byte 0xE9 sorts after 'E', which needs an unsigned comparison, since as a signed char it
    // would be negative.
    struct Case {
        std::vector<std::string> texts;
        const char *sorted;
    } cases[] = {
        {{}, ""},
        {{"b.c"}, "B.C"},
        {{"b.c", "a.c"}, "A.C,B.C"},                        // in front of the head
        {{"a.c", "c.c", "b.c"}, "A.C,B.C,C.C"},             // in the middle
        {{"a.c", "b.c", "c.c", "d.h"}, "A.C,B.C,C.C,D.H"},  // appended
        {{"a.h", "a.c", "b.c"}, "A.C,A.H,B.C"},             // C before H
        {{"util.h", "UTIL.H", "Util.h"}, "UTIL.H"},
        {{"z", "_a", "a", "[x", "0"}, "0,A,Z,[X,_A"},  // ASCII order after upper-casing
        {{"\xe9.c", "e.c"}, "E.C,\xe9.C"},             // bytes of the upper half stay as they are
    };
    for (const Case &c : cases) {
        FileNode *list = build(c.texts);
        EXPECT_EQ(names(list), c.sorted);
        EXPECT_TRUE(prev_links_ok(list)) << c.sorted;
        gen_free_list(list);
    }
}

TEST(FileNodeList, InsertionUpperCasesTheCallersTextAndStartsRecordsEmpty)
{
    // A writable array is needed, because insertion changes the caller's text; a string literal
    // could not be passed.
    char text[] = "main.c";
    FileNode *list = gen_insert_sorted(nullptr, text);
    EXPECT_STREQ(text, "MAIN.C");
    ASSERT_NE(list, nullptr);
    // The record keeps its own copy, so the caller's buffer may go away or be reused.
    EXPECT_NE(list->name, text);
    EXPECT_EQ(list->disposition, 0);
    EXPECT_EQ(list->angle_includes, nullptr);
    EXPECT_EQ(list->quoted_includes, nullptr);
    EXPECT_EQ(list->next, nullptr);
    EXPECT_EQ(list->disk_name, nullptr);
    // With no disk_name set, the name to open falls back to the upper-cased one.
    EXPECT_STREQ(gen_open_name(list), "MAIN.C");
    gen_free_list(list);
}

TEST(FileNodeList, FindAndLast)
{
    FileNode *list = build({"b.h", "a.c", "c.c"});
    EXPECT_STREQ(gen_find_node(list, "B.H")->name, "B.H");
    EXPECT_EQ(gen_find_node(list, "b.h"), nullptr);  // exact comparison
    // A mere prefix of a stored name is no match.
    EXPECT_EQ(gen_find_node(list, "B"), nullptr);
    EXPECT_EQ(gen_find_node(nullptr, "B.H"), nullptr);
    EXPECT_STREQ(gen_last_node(list)->name, "C.C");
    EXPECT_EQ(gen_last_node(nullptr), nullptr);
    gen_free_list(list);
}

TEST(FileNodeList, RemovalAtEveryPlaceAndOfStrangers)
{
    struct Case {
        const char *remove;
        const char *left;
    } cases[] = {{"A.C", "B.C,C.C"}, {"B.C", "A.C,C.C"}, {"C.C", "A.C,B.C"}};
    for (const Case &c : cases) {
        FileNode *list = build({"a.c", "b.c", "c.c"});
        // The result must be assigned back, because removing A.C makes B.C the new head.
        list = gen_remove_node(list, gen_find_node(list, c.remove));
        EXPECT_EQ(names(list), c.left);
        EXPECT_TRUE(prev_links_ok(list)) << c.left;
        gen_free_list(list);
    }

    FileNode *list = build({"a.c", "b.c"});
    // The stranger has the same text as a record of the list but is another record. Removal goes
    // by identity and not by name, so both records stay.
    FileNode *stranger = build({"b.c"});
    EXPECT_EQ(gen_remove_node(list, stranger), list);
    EXPECT_EQ(gen_remove_node(list, nullptr), list);
    EXPECT_EQ(names(list), "A.C,B.C");
    EXPECT_EQ(gen_remove_node(nullptr, stranger), nullptr);
    list = gen_remove_node(list, gen_find_node(list, "A.C"));
    // Only B.C is left by now, so removing the head empties the list and gives null.
    list = gen_remove_node(list, list);
    EXPECT_EQ(list, nullptr);
    // The failed removals did not free the stranger, so it still belongs to the test.
    gen_free_list(stranger);
}

TEST(FileNodeList, RemovalDiscardsTheIncludeLists)
{
    FileNode *list = build({"a.c"});
    char q[] = "x.h", a[] = "stdio.h";
    list->quoted_includes = gen_insert_sorted(list->quoted_includes, q);
    list->angle_includes = gen_insert_sorted(list->angle_includes, a);
    // LeakSanitizer reports it if the lists outlive their record.
    EXPECT_EQ(gen_remove_node(list, list), nullptr);
}

}  // namespace
