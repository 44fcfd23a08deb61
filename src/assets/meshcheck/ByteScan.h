#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>

// The walks over a model file's bytes that several formats' checks share.
namespace meshcheck {

// Arithmetic that stops at the largest value instead of wrapping.
std::uint64_t saturatingMultiply(std::uint64_t a, std::uint64_t b);
std::uint64_t saturatingAdd(std::uint64_t a, std::uint64_t b);

// Where a text file's content starts: past a byte-order mark and white space.
std::size_t firstSignificantByte(const char *bytes, std::size_t size);

// The whole number at `at` in [at, end), after blanks; advances `at` past it. Nothing when none.
std::optional<std::int64_t> readInteger(const char *bytes, std::size_t &at, std::size_t end);

// Whether the text at `at` starts with `word`, after blanks; advances `at` past it when it does.
bool readWord(const char *bytes, std::size_t &at, std::size_t end, const char *word);

// Calls `visit(at, end)` for each line [at, end) of the text, without its line end, until it
// returns false.
template <typename Visit>
void forEachLine(const char *bytes, std::size_t size, Visit visit)
{
    for (std::size_t at = 0; at < size;) {
        const char *newline = static_cast<const char *>(std::memchr(bytes + at, '\n', size - at));
        const std::size_t end = newline ? std::size_t(newline - bytes) : size;
        if (!visit(at, end))
            return;
        at = end + 1;
    }
}

} // namespace meshcheck
