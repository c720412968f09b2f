// The strongly connected parts of a directed graph, found by Tarjan's method
// without recursion; the closure tells by them which candidates are asked.
#pragma once
#include <cstddef>
#include <cstdint>

#include "support/grow.h"

// A directed graph of the nodes 0 to nodes - 1: the edges of node v lead to
// to[start[v]] up to (not including) to[start[v + 1]].
struct UnixDepsGraph {
    std::size_t nodes;
    const std::size_t *start;  // nodes + 1 offsets into to
    const std::uint32_t *to;
};

// The parts, numbered in the order they are finished: an edge leads to a
// part numbered no higher than its own, so that no part reaches a part
// numbered above it.
struct UnixDepsParts {
    Grow<std::uint32_t> part;     // each node's part
    Grow<std::uint32_t> members;  // the nodes, part by part
    Grow<std::uint32_t> start;    // part p's nodes: members[start[p]] up to members[start[p + 1]]
    std::size_t count() const { return start.size > 0 ? start.size - 1 : 0; }
    void release()
    {
        part.release();
        members.release();
        start.release();
    }
};

// The parts of graph into *parts, which is empty before. False when memory
// runs out; *parts is then empty.
[[nodiscard]] bool unix_deps_strong_parts(const UnixDepsGraph &graph, UnixDepsParts *parts);
