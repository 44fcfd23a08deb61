/*
 * Reads words and whole numbers from model bytes that need no terminating zero, moving the
 * caller's position so that calls chain along a line. The arithmetic saturates, so an overlong
 * number stays huge instead of wrapping to a small one.
 */
#include "assets/meshcheck/ByteScan.h"

#include <algorithm>
#include <cctype>

namespace meshcheck {

namespace {

constexpr std::uint64_t kHuge = ~std::uint64_t(0);

} // namespace

std::uint64_t saturatingMultiply(std::uint64_t a, std::uint64_t b)
{
    // Dividing first finds an overflow before it happens; the zero test keeps the division
    // defined.
    return a != 0 && b > kHuge / a ? kHuge : a * b;
}

std::uint64_t saturatingAdd(std::uint64_t a, std::uint64_t b)
{
    return b > kHuge - a ? kHuge : a + b;
}

std::size_t firstSignificantByte(const char *bytes, std::size_t size)
{
    std::size_t first = size >= 3 && std::memcmp(bytes, "\xef\xbb\xbf", 3) == 0 ? 3 : 0;
    while (first < size && std::isspace(static_cast<unsigned char>(bytes[first])))
        ++first;
    return first;
}

std::optional<std::int64_t> readInteger(const char *bytes, std::size_t &at, std::size_t end)
{
    while (at < end && (bytes[at] == ' ' || bytes[at] == '\t'))
        ++at;
    const bool negative = at < end && bytes[at] == '-';
    const std::size_t digits = negative ? ++at : at;
    std::uint64_t value = 0;
    for (; at < end && bytes[at] >= '0' && bytes[at] <= '9'; ++at)
        value = saturatingAdd(saturatingMultiply(value, 10), std::uint64_t(bytes[at] - '0'));
    if (at == digits)
        return std::nullopt;
    // Clamped before the sign is applied, so the negation cannot overflow.
    const auto magnitude = std::int64_t(std::min<std::uint64_t>(value, INT64_MAX));
    return negative ? -magnitude : magnitude;
}

bool readWord(const char *bytes, std::size_t &at, std::size_t end, const char *word)
{
    while (at < end && (bytes[at] == ' ' || bytes[at] == '\t'))
        ++at;
    const std::size_t length = std::strlen(word);
    // Blanks stay skipped even on a mismatch, and only a prefix is compared: "kids" also matches
    // "kidsize".
    if (end - at < length || std::memcmp(bytes + at, word, length) != 0)
        return false;
    at += length;
    return true;
}

} // namespace meshcheck
