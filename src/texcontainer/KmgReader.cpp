/*
 * Reads a KMG file from memory, keeping only the levels its view covers. The header's numbers are
 * checked before they become enum values, then the size of everything stored is checked against
 * the bytes present. A second Shape describes the visible levels and is what gets allocated. The
 * final loop walks all stored images in file order and copies the visible ones.
 */
#include "texcontainer/ByteIo.h"
#include "texcontainer/Readers.h"
#include "texcontainer/Signatures.h"

#include <algorithm>
#include <cstring>

namespace texcontainer::detail {
namespace {

constexpr std::size_t kKmgHeaderEnd = 76;

} // namespace

bool readKmg(const std::uint8_t *data, std::size_t size, TextureData &out, std::string &error)
{
    if (size < kKmgHeaderEnd) {
        error = "truncated KMG header";
        return false;
    }
    auto field = [data](std::size_t offset) { return loadU32(data + offset); };
    if (field(12) != kEndianness) {
        error = "unsupported KMG byte order";
        return false;
    }
    const std::uint32_t format = field(16);
    const std::uint32_t target = field(20);
    // Compared as unsigned numbers before the cast, so a huge value cannot turn negative and slip
    // past the lower bound.
    if (format < std::uint32_t(FORMAT_FIRST) || format > std::uint32_t(FORMAT_LAST)) {
        error = "unknown KMG format " + std::to_string(format);
        return false;
    }
    if (target > std::uint32_t(TARGET_LAST)) {
        error = "unknown KMG target " + std::to_string(target);
        return false;
    }
    Swizzles swizzles;
    for (int i = 0; i < 4; ++i) {
        const std::uint32_t s = field(24 + 4 * i);
        if (s >= std::uint32_t(SWIZZLE_COUNT)) {
            error = "invalid KMG swizzle " + std::to_string(s);
            return false;
        }
        swizzles[i] = Swizzle(s);
    }
    Shape stored;
    stored.target = Target(target);
    stored.format = Format(format);
    stored.extent = {field(40), field(44), field(48)};
    stored.layers = field(52);
    stored.levels = field(56);
    stored.faces = field(60);
    // The field at offset 64, where saveKmg writes its mipmap generation value, is not read.
    const std::uint32_t baseLevel = field(68);
    const std::uint32_t maxLevel = field(72);
    // Returns 0 for a shape it refuses, with the reason in `error`.
    const std::uint64_t storedBytes = checkedStorageSize(stored, size - kKmgHeaderEnd, error);
    if (storedBytes == 0)
        return false;
    // Keeps the level count below from wrapping around and the view inside the stored levels.
    if (baseLevel > maxLevel || maxLevel >= stored.levels) {
        error = "KMG level range outside the stored levels";
        return false;
    }

    // The file may hold more levels than its view; only baseLevel..maxLevel are kept.
    Shape view = stored;
    // Both ends count: levels 1 to 3 of a 64x32 texture give 3 levels, starting at 32x16.
    view.levels = maxLevel - baseLevel + 1;
    view.extent = {std::max(stored.extent.x >> baseLevel, 1u), std::max(stored.extent.y >> baseLevel, 1u),
        std::max(stored.extent.z >> baseLevel, 1u)};
    if (!allocateTexture(view, storedBytes, out, error))
        return false;

    // File order: layer, then level, then face.
    std::size_t offset = kKmgHeaderEnd;
    for (std::uint32_t layer = 0; layer < stored.layers; ++layer) {
        for (std::uint32_t level = 0; level < stored.levels; ++level) {
            const Extent e = {std::max(stored.extent.x >> level, 1u), std::max(stored.extent.y >> level, 1u),
                std::max(stored.extent.z >> level, 1u)};
            const std::size_t imageSize = TextureData::imageSize(stored.format, e);
            for (std::uint32_t face = 0; face < stored.faces; ++face) {
                if (level >= baseLevel && level <= maxLevel)
                    std::memcpy(out.data(layer, face, level - baseLevel), data + offset, imageSize);
                // Images outside the view are stepped over too; otherwise later copies would start
                // at the wrong place.
                offset += imageSize;
            }
        }
    }
    out.setSwizzles(swizzles);
    return true;
}

} // namespace texcontainer::detail
