// The closure's finished graph: the files each file includes, which
// candidates are asked about, and the walk that lists what a candidate includes.
#include <algorithm>
#include <cstring>

#include "generator/unix/unix_deps_internal.h"
#include "generator/unix/unix_deps_strong_parts.h"

namespace unix_deps_internal {

bool gather_edges(Builder &b)
{
    UnixDeps &d = *b.deps;
    std::size_t n = d.files.size;
    if (!d.edge_start.reserve(n + 1) || !d.edges.reserve(b.edges.size))
        return no_memory(b);
    // Counted, then placed from each file's start on; the starts then move
    // back by one file.
    std::size_t *start = d.edge_start.data;
    std::fill(start, start + n + 1, 0);
    for (std::size_t i = 0; i < b.edges.size; ++i)
        ++start[b.edges[i].from + 1];
    for (std::size_t f = 0; f < n; ++f)
        start[f + 1] += start[f];
    for (std::size_t i = 0; i < b.edges.size; ++i)
        d.edges[start[b.edges[i].from]++] = b.edges[i].to;
    for (std::size_t f = n; f > 0; --f)
        start[f] = start[f - 1];
    start[0] = 0;
    // Each file's first edge to a file kept, the others dropped.
    std::size_t kept = 0;
    for (std::size_t f = 0; f < n; ++f) {
        std::size_t first = start[f];
        std::size_t end = start[f + 1];
        start[f] = kept;
        for (std::size_t e = first; e < end; ++e) {
            std::uint32_t to = d.edges[e];
            if (d.files[to].mark == f + 1)
                continue;
            d.files[to].mark = static_cast<std::uint32_t>(f + 1);
            d.edges[kept++] = to;
        }
    }
    start[n] = kept;
    d.edge_start.size = n + 1;
    d.edges.size = kept;
    for (std::size_t f = 0; f < n; ++f)
        d.files[f].mark = 0;
    return true;
}

namespace {

// What the rule knows of one part of the graph.
struct PartMark {
    std::uint32_t first;  // its candidate first in byte order of name, or NONE
    bool reached;         // from a candidate in another part
    bool source;          // one of its candidates is a C source
};

// Whether the candidate is a C source by its name (".c" or ".C"), not a header.
bool named_as_source(const char *name)
{
    std::size_t len = std::strlen(name);
    return len > 2 && name[len - 2] == '.' && (name[len - 1] == 'c' || name[len - 1] == 'C');
}

// The rule: every C source is asked about; so is a header unless a
// candidate of another part reaches its part or a C source of its own part
// includes it, and of the headers of one part only the first in byte order
// of name is.
void mark_asked(UnixDeps &d, const UnixDepsParts &parts, PartMark *mark, const char *const *candidates,
                std::size_t count)
{
    std::size_t n = parts.count();
    std::fill(mark, mark + n, PartMark{NONE, false, false});
    for (std::size_t c = 0; c < count; ++c) {
        PartMark &m = mark[parts.part[d.candidate_file[c]]];
        m.source = m.source || named_as_source(candidates[c]);
        if (m.first == NONE || std::strcmp(candidates[c], candidates[m.first]) < 0)
            m.first = static_cast<std::uint32_t>(c);
    }
    // From the highest part down, as no part reaches one above it: a part
    // is reached once every part that includes it has been looked at.
    for (std::size_t p = n; p-- > 0;) {
        if (mark[p].first == NONE && !mark[p].reached)
            continue;
        for (std::size_t i = parts.start[p]; i < parts.start[p + 1]; ++i) {
            std::uint32_t file = parts.members[i];
            for (std::size_t e = d.edge_start[file]; e < d.edge_start[file + 1]; ++e) {
                std::uint32_t q = parts.part[d.edges[e]];
                if (q != p)
                    mark[q].reached = true;
            }
        }
    }
    for (std::size_t c = 0; c < count; ++c) {
        const PartMark &m = mark[parts.part[d.candidate_file[c]]];
        d.asked[c] = named_as_source(candidates[c]) || (!m.reached && !m.source && m.first == c);
    }
    d.asked.size = count;
}

// For each candidate, the file first in byte order of name of those that
// include it directly, itself apart; NONE when none does. by_file is
// scratch, one slot a file.
void mark_includers(UnixDeps &d, std::uint32_t *by_file, std::size_t count)
{
    std::size_t n = d.files.size;
    const char *strings = d.strings.data;
    std::fill(by_file, by_file + n, NONE);
    for (std::size_t f = 0; f < n; ++f) {
        for (std::size_t e = d.edge_start[f]; e < d.edge_start[f + 1]; ++e) {
            std::uint32_t to = d.edges[e];
            std::uint32_t &held = by_file[to];
            if (to != f && (held == NONE || std::strcmp(strings + d.files[f].name, strings + d.files[held].name) < 0))
                held = static_cast<std::uint32_t>(f);
        }
    }
    for (std::size_t c = 0; c < count; ++c)
        d.includer[c] = by_file[d.candidate_file[c]];
    d.includer.size = count;
}

}  // namespace

bool choose_asked(Builder &b, const char *const *candidates, std::size_t count)
{
    UnixDeps &d = *b.deps;
    UnixDepsGraph graph{d.files.size, d.edge_start.data, d.edges.data};
    UnixDepsParts parts;
    Grow<PartMark> mark;
    bool room = unix_deps_strong_parts(graph, &parts) && mark.reserve(parts.count()) && d.asked.reserve(count) &&
                d.includer.reserve(count);
    if (room) {
        mark_asked(d, parts, mark.data, candidates, count);
        // The walks' stack is free until the first walk.
        mark_includers(d, d.stack.data, count);
    }
    parts.release();
    mark.release();
    return room || no_memory(b);
}

}  // namespace unix_deps_internal

using unix_deps_internal::DepsFile;

void unix_deps_each(UnixDeps *deps, std::size_t candidate, void (*each)(const char *path, void *data), void *data)
{
    DepsFile *files = deps->files.data;
    if (++deps->walk == 0) {
        for (std::size_t f = 0; f < deps->files.size; ++f)
            files[f].mark = 0;
        deps->walk = 1;
    }
    std::uint32_t walk = deps->walk;
    std::uint32_t start = deps->candidate_file.data[candidate];
    std::uint32_t *stack = deps->stack.data;
    std::uint32_t *found = deps->found.data;
    std::size_t depth = 0;
    std::size_t count = 0;
    files[start].mark = walk;
    stack[depth++] = start;
    while (depth > 0) {
        std::uint32_t from = stack[--depth];
        for (std::size_t e = deps->edge_start[from]; e < deps->edge_start[from + 1]; ++e) {
            std::uint32_t to = deps->edges[e];
            if (files[to].mark == walk)
                continue;
            files[to].mark = walk;
            stack[depth++] = to;
            found[count++] = to;
        }
    }
    const char *strings = deps->strings.data;
    std::sort(found, found + count, [&](std::uint32_t a, std::uint32_t b) {
        return std::strcmp(strings + files[a].name, strings + files[b].name) < 0;
    });
    for (std::size_t i = 0; i < count; ++i)
        each(strings + files[found[i]].name, data);
}
