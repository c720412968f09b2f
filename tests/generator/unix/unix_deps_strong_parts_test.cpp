// The strongly connected parts the closure asks by: small graphs as a table,
// a chain too deep for recursion, and every allocation failing in turn.
#include "generator/unix/unix_deps_strong_parts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "testlib/mem_fault.h"

namespace {

using Edges = std::vector<std::pair<std::uint32_t, std::uint32_t>>;

// A graph in the adjacency form the function reads, its edges kept in order.
struct Graph {
    std::size_t nodes;
    // Holds one entry more than there are nodes, so that the edges of node v are to[start[v]] up
    // to, but not including, to[start[v + 1]], the last node's too.
    std::vector<std::size_t> start;
    std::vector<std::uint32_t> to;

    Graph(std::size_t n, const Edges &edges) : nodes(n), start(n + 1, 0)
    {
        // Counts each node's edges one slot up, so that the running sum below turns the counts
        // into offsets in place. Two edges from 0 and two from 1 give 0 2 2, and then 0 2 4.
        for (const auto &[from, target] : edges)
            ++start[from + 1];
        for (std::size_t v = 0; v < n; ++v)
            start[v + 1] += start[v];
        to.resize(edges.size());
        // A cursor for each node, copied so that start stays as it is. In NESTED node 1 begins at
        // 1, so its edge to 2 goes to to[1] and its edge to 6 to to[2], in the order given.
        std::vector<std::size_t> at(start.begin(), start.end() - 1);
        for (const auto &[from, target] : edges)
            to[at[from]++] = target;
    }
    // Lends pointers into the vectors, so the Graph must outlive the view.
    UnixDepsGraph view() const { return {nodes, start.data(), to.data()}; }
};

// The parts as sets of nodes, "{0 1} {2}", sorted; and whatever breaks the
// promises of the result: members and starts that disagree with each node's
// part, or an edge that leads to a part numbered above its own.
std::string parts_of(const Graph &g, const UnixDepsParts &parts, std::string *broken)
{
    // Sets of sets, since the tables say which nodes belong together and not how the parts are
    // numbered.
    std::set<std::set<std::uint32_t>> sets;
    for (std::size_t p = 0; p < parts.count(); ++p) {
        std::set<std::uint32_t> members;
        if (parts.start[p] >= parts.start[p + 1])
            *broken += "part " + std::to_string(p) + " is empty; ";
        for (std::size_t i = parts.start[p]; i < parts.start[p + 1]; ++i) {
            std::uint32_t v = parts.members[i];
            members.insert(v);
            if (parts.part[v] != p)
                *broken += "node " + std::to_string(v) + " is listed in a part not its own; ";
        }
        sets.insert(members);
    }
    // With no parts there is no end offset to compare, so the empty graph does not read start.
    if (parts.count() > 0 && parts.start[parts.count()] != g.nodes)
        *broken += "the parts do not hold every node; ";
    // An edge within a part is fine, as the numbers are equal; one that leaves it must lead to a
    // lower number.
    for (std::size_t u = 0; u < g.nodes; ++u)
        for (std::size_t e = g.start[u]; e < g.start[u + 1]; ++e)
            if (parts.part[g.to[e]] > parts.part[u])
                *broken += "edge " + std::to_string(u) + "->" + std::to_string(g.to[e]) + " leads upward; ";
    std::string text;
    for (const auto &members : sets) {
        text += text.empty() ? "{" : " {";
        for (std::uint32_t v : members)
            text += (text.back() == '{' ? "" : " ") + std::to_string(v);
        text += "}";
    }
    return text;
}

struct Case {
    const char *name;
    std::size_t nodes;
    Edges edges;
    const char *parts;
};

// The cycles 0 1 2 and 1 6 share node 1 and so are one part. The edge from 2 to 3 has no way back,
// which keeps 3 4 apart, and 5 leads nowhere.
const Edges NESTED = {{0, 1}, {1, 2}, {2, 0}, {2, 3}, {3, 4}, {4, 3}, {4, 5}, {1, 6}, {6, 1}};
const char *const NESTED_PARTS = "{0 1 2 6} {3 4} {5}";

const Case CASES[] = {
    {"no nodes", 0, {}, ""},
    {"nodes without edges", 3, {}, "{0} {1} {2}"},
    {"a cycle", 3, {{0, 1}, {1, 2}, {2, 0}}, "{0 1 2}"},
    {"a chain", 4, {{0, 1}, {1, 2}, {2, 3}}, "{0} {1} {2} {3}"},
    {"a chain entered from its end", 4, {{3, 2}, {2, 1}, {1, 0}}, "{0} {1} {2} {3}"},
    {"two parts, one reaching the other", 4, {{0, 1}, {1, 0}, {1, 2}, {2, 3}, {3, 2}}, "{0 1} {2 3}"},
    {"two parts apart", 4, {{0, 1}, {1, 0}, {2, 3}, {3, 2}}, "{0 1} {2 3}"},
    {"a self-loop", 2, {{0, 0}, {0, 1}, {1, 1}}, "{0} {1}"},
    {"a cycle closed on a node already finished", 4, {{0, 1}, {1, 2}, {2, 1}, {0, 3}, {3, 2}}, "{0} {1 2} {3}"},
    {"cycles nested and side by side", 7, NESTED, NESTED_PARTS},
    {"repeated edges", 2, {{0, 1}, {0, 1}, {1, 0}, {1, 0}}, "{0 1}"},
};

TEST(UnixDepsStrongParts, FindsThePartsOfSmallGraphs)
{
    for (const Case &c : CASES) {
        SCOPED_TRACE(c.name);
        Graph g(c.nodes, c.edges);
        UnixDepsParts parts;
        ASSERT_TRUE(unix_deps_strong_parts(g.view(), &parts));
        std::string broken;
        EXPECT_EQ(parts_of(g, parts, &broken), c.parts);
        EXPECT_EQ(broken, "");
        parts.release();
    }
}

TEST(UnixDepsStrongParts, FollowsAChainTooDeepForTheCallStack)
{
    constexpr std::uint32_t N = 300000;
    Edges edges;
    for (std::uint32_t v = 0; v + 1 < N; ++v)
        edges.emplace_back(v, v + 1);
    Graph chain(N, edges);
    UnixDepsParts parts;
    ASSERT_TRUE(unix_deps_strong_parts(chain.view(), &parts));
    EXPECT_EQ(parts.count(), N);
    // Node 0 reaches the last node and not the other way round, so the last one's part must have
    // the lower number.
    EXPECT_LT(parts.part[N - 1], parts.part[0]);
    parts.release();

    // One edge back to the start makes the whole chain a single part.
    edges.emplace_back(N - 1, 0);
    Graph cycle(N, edges);
    ASSERT_TRUE(unix_deps_strong_parts(cycle.view(), &parts));
    EXPECT_EQ(parts.count(), 1u);
    parts.release();
}

TEST(UnixDepsStrongParts, RunningOutOfMemoryLeavesNothingHeld)
{
    Graph g(7, NESTED);
    // Moves the failure one allocation on at each turn, until n is past the last one the call
    // makes and it succeeds.
    for (long n = 1;; ++n) {
        mem_fail_nth(n);
        UnixDepsParts parts;
        bool found = unix_deps_strong_parts(g.view(), &parts);
        mem_fail_off();
        if (found) {
            std::string broken;
            EXPECT_EQ(parts_of(g, parts, &broken), NESTED_PARTS);
            parts.release();
            break;
        }
        // After a failure the caller has nothing to release: all three arrays must be null.
        EXPECT_EQ(parts.part.data, nullptr) << n;
        EXPECT_EQ(parts.members.data, nullptr) << n;
        EXPECT_EQ(parts.start.data, nullptr) << n;
    }
}

}  // namespace
