// Tarjan's method for the strongly connected parts of a directed graph, with
// a stack of calls of its own in place of recursion.
#include "generator/unix/unix_deps_strong_parts.h"

#include <algorithm>

namespace {

constexpr std::uint32_t UNSEEN = UINT32_MAX;

// A node as the search holds it.
struct Visit {
    std::uint32_t index;  // the order it was entered in, UNSEEN before
    std::uint32_t low;    // the lowest index it reaches on the stack
    std::size_t edge;     // its next edge to follow
    bool on_stack;
};

struct Search {
    const UnixDepsGraph &graph;
    UnixDepsParts &out;
    Visit *visit;
    std::uint32_t *calls;  // the nodes being entered, the deepest last
    std::uint32_t *stack;  // the nodes entered and not yet in a part
    std::size_t depth;
    std::size_t stacked;
    std::uint32_t entered;
    std::uint32_t parts;
    std::size_t placed;  // nodes given a part

    void enter(std::uint32_t v)
    {
        visit[v] = Visit{entered, entered, graph.start[v], true};
        ++entered;
        stack[stacked++] = v;
        calls[depth++] = v;
    }

    // The nodes on the stack down to root make a part.
    void finish_part(std::uint32_t root)
    {
        out.start[parts] = static_cast<std::uint32_t>(placed);
        std::uint32_t v;
        do {
            v = stack[--stacked];
            visit[v].on_stack = false;
            out.part[v] = parts;
            out.members[placed++] = v;
        } while (v != root);
        ++parts;
    }

    void search_from(std::uint32_t root)
    {
        enter(root);
        while (depth > 0) {
            std::uint32_t u = calls[depth - 1];
            if (visit[u].edge < graph.start[u + 1]) {
                std::uint32_t w = graph.to[visit[u].edge++];
                if (visit[w].index == UNSEEN)
                    enter(w);
                else if (visit[w].on_stack)
                    visit[u].low = std::min(visit[u].low, visit[w].index);
                continue;
            }
            if (--depth > 0) {
                std::uint32_t caller = calls[depth - 1];
                visit[caller].low = std::min(visit[caller].low, visit[u].low);
            }
            if (visit[u].low == visit[u].index)
                finish_part(u);
        }
    }
};

}  // namespace

bool unix_deps_strong_parts(const UnixDepsGraph &graph, UnixDepsParts *parts)
{
    std::size_t n = graph.nodes;
    Grow<Visit> visit;
    Grow<std::uint32_t> calls;
    Grow<std::uint32_t> stack;
    bool room = visit.reserve(n) && calls.reserve(n) && stack.reserve(n) && parts->part.reserve(n) &&
                parts->members.reserve(n) && parts->start.reserve(n + 1);
    if (room) {
        std::fill(visit.data, visit.data + n, Visit{UNSEEN, 0, 0, false});
        Search s{graph, *parts, visit.data, calls.data, stack.data, 0, 0, 0, 0, 0};
        for (std::uint32_t v = 0; v < n; ++v)
            if (visit[v].index == UNSEEN)
                s.search_from(v);
        parts->start[s.parts] = static_cast<std::uint32_t>(n);
        parts->part.size = n;
        parts->members.size = n;
        parts->start.size = s.parts + std::size_t{1};
    } else {
        parts->release();
    }
    visit.release();
    calls.release();
    stack.release();
    return room;
}
