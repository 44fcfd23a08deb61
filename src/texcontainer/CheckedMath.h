#pragma once

#include <cstdint>

// Size arithmetic on values taken from untrusted headers: every step reports overflow.
namespace texcontainer::detail {

inline bool checkedMul(std::uint64_t a, std::uint64_t b, std::uint64_t &out)
{
    return !__builtin_mul_overflow(a, b, &out);
}

inline bool checkedAdd(std::uint64_t a, std::uint64_t b, std::uint64_t &out)
{
    return !__builtin_add_overflow(a, b, &out);
}

inline std::uint64_t roundUp4(std::uint64_t value) { return (value + 3) & ~std::uint64_t(3); }

} // namespace texcontainer::detail
