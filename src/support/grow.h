// Grow: a growable array of plain records on the allocator seam. A failed
// growth leaves the array as it was and says so, for the caller to report.
#pragma once
#include <algorithm>
#include <cstddef>
#include <limits>

#include "support/mem.h"

template <class T> struct Grow {
    T *data = nullptr;
    std::size_t size = 0;
    std::size_t cap = 0;

    // Room for want records in all; false when memory runs out, or when want
    // records would not fit in a size_t count of bytes.
    [[nodiscard]] bool reserve(std::size_t want)
    {
        if (want <= cap)
            return true;
        constexpr std::size_t most = std::numeric_limits<std::size_t>::max() / sizeof(T);
        if (want > most)
            return false;
        std::size_t next = std::max<std::size_t>(cap == 0 ? 16 : (cap <= most / 2 ? cap * 2 : most), want);
        void *grown = mem_realloc(data, next * sizeof(T));
        if (grown == nullptr)
            return false;
        data = static_cast<T *>(grown);
        cap = next;
        return true;
    }
    [[nodiscard]] bool push(const T &value)
    {
        if (!reserve(size + 1))
            return false;
        data[size++] = value;
        return true;
    }
    // Appends count records from values; false (nothing appended) when memory runs out.
    [[nodiscard]] bool append(const T *values, std::size_t count)
    {
        if (!reserve(size + count))
            return false;
        std::copy(values, values + count, data + size);
        size += count;
        return true;
    }
    T &operator[](std::size_t i) { return data[i]; }
    const T &operator[](std::size_t i) const { return data[i]; }
    void release()
    {
        mem_free(data);
        *this = Grow{};
    }
};
