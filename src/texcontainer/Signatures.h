#pragma once

#include <cstdint>

namespace texcontainer::detail {

constexpr std::uint8_t kDdsMagic[4] = {'D', 'D', 'S', ' '};
// KMG's identifier spells "KIM 11"; it differs from KTX's only in bytes 2 and 3.
constexpr std::uint8_t kKmgIdentifier[12] = {0xAB, 0x4B, 0x49, 0x4D, 0x20, 0x31, 0x31, 0xBB, 0x0D, 0x0A, 0x1A, 0x0A};
constexpr std::uint8_t kKtxIdentifier[12] = {0xAB, 0x4B, 0x54, 0x58, 0x20, 0x31, 0x31, 0xBB, 0x0D, 0x0A, 0x1A, 0x0A};
constexpr std::uint32_t kEndianness = 0x04030201;
constexpr std::uint32_t kEndiannessSwapped = 0x01020304;

} // namespace texcontainer::detail
