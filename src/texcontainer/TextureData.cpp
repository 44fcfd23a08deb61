/*
 * Keeps all images of a texture in one contiguous block and finds each by arithmetic. shapeProblem
 * judges a shape, storageSize builds on it and adds up the bytes with overflow checks, and
 * allocate builds on storageSize before it reserves memory. Because the total is bounded there,
 * later offset arithmetic needs no checks of its own. allocate also records where each level
 * starts within a face, and data() and imageSize(level) work from that table. Refusals show as an
 * empty texture, so callers test empty().
 */
#include "texcontainer/TextureData.h"

#include "texcontainer/CheckedMath.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <utility>

namespace texcontainer {
namespace {

using detail::checkedAdd;
using detail::checkedMul;

// Larger than any texture we could hold; keeps every byte offset representable as ptrdiff_t.
constexpr std::uint64_t kMaxStorage = std::uint64_t(std::numeric_limits<std::ptrdiff_t>::max());

// Shifting a 32-bit value by 32 or more is undefined, hence the early 1. An axis of 5 gives 5, 2,
// 1, 1 for levels 0 to 3.
std::uint32_t levelAxis(std::uint32_t axis, std::uint32_t level)
{
    return level >= 32 ? 1u : std::max(axis >> level, 1u);
}

Extent levelExtent(Extent base, std::uint32_t level)
{
    return {levelAxis(base.x, level), levelAxis(base.y, level), levelAxis(base.z, level)};
}

Swizzles effectiveSwizzles(Format format, const Swizzles &custom)
{
    // Entries are looked up in the format's own swizzle, not in the result being rewritten, so
    // replacing one channel cannot affect the next.
    const Swizzles own = formatSwizzles(format);
    Swizzles result = custom;
    for (Swizzle &s : result) {
        if (isChannel(s))
            s = own[s];
    }
    return result;
}

bool validSwizzles(const Swizzles &swizzles)
{
    return std::all_of(swizzles.begin(), swizzles.end(), [](Swizzle s) { return isValid(s); });
}

} // namespace

TextureData::TextureData(Target target, Format format, Extent extent, std::uint32_t layers,
    std::uint32_t faces, std::uint32_t levels, Swizzles swizzles)
{
    allocate(target, format, extent, layers, faces, levels, swizzles, true);
}

TextureData::TextureData(Uninitialized, Target target, Format format, Extent extent, std::uint32_t layers,
    std::uint32_t faces, std::uint32_t levels, Swizzles swizzles)
{
    allocate(target, format, extent, layers, faces, levels, swizzles, false);
}

TextureData::TextureData(TextureData&& other) noexcept
{
    *this = std::move(other);
}

// Besides taking the storage, resets the source to the values of a default-constructed texture, so
// it is empty() and compares equal to one. Without the self-check, moving an object onto itself
// would wipe its fields.
TextureData &TextureData::operator=(TextureData &&other) noexcept
{
    if (this != &other) {
        target_ = std::exchange(other.target_, TARGET_INVALID);
        format_ = std::exchange(other.format_, FORMAT_UNDEFINED);
        extent_ = std::exchange(other.extent_, Extent{0, 0, 0});
        layers_ = std::exchange(other.layers_, 0);
        faces_ = std::exchange(other.faces_, 0);
        levels_ = std::exchange(other.levels_, 0);
        swizzles_ = std::exchange(other.swizzles_, Swizzles{SWIZZLE_ZERO, SWIZZLE_ZERO, SWIZZLE_ZERO, SWIZZLE_ZERO});
        storage_ = std::move(other.storage_);
        size_ = std::exchange(other.size_, 0);
        faceSize_ = std::exchange(other.faceSize_, 0);
        levelOffsets_ = std::exchange(other.levelOffsets_, {});
    }
    return *this;
}

// Members are written only after every check and the allocation have succeeded, so a failure
// leaves the object in its default empty state. The constructors ignore the return value for that
// reason.
bool TextureData::allocate(Target target, Format format, Extent extent, std::uint32_t layers,
    std::uint32_t faces, std::uint32_t levels, Swizzles swizzles, bool zeroed)
{
    const std::uint64_t total = storageSize(target, format, extent, layers, faces, levels);
    if (total == 0 || !validSwizzles(swizzles))
        return false;
    // nothrow: a size that fits the arithmetic can still be more memory than there is.
    std::unique_ptr<std::uint8_t[]> storage(zeroed ? new (std::nothrow) std::uint8_t[total]()
                                                   : new (std::nothrow) std::uint8_t[total]);
    if (!storage)
        return false;

    std::size_t offset = 0;
    // With 4 bytes per texel and no block compression, a 4x4 image with three levels takes 64, 16
    // and 4 bytes: the offsets are 0, 64 and 80, and the closing entry is 84. A valid shape has at
    // most 32 levels, so that closing entry still fits the array.
    for (std::uint32_t level = 0; level < levels; ++level) {
        levelOffsets_[level] = offset;
        offset += static_cast<std::size_t>(imageSize(format, levelExtent(extent, level)));
    }
    levelOffsets_[levels] = offset;
    faceSize_ = offset;

    target_ = target;
    format_ = format;
    extent_ = extent;
    layers_ = layers;
    faces_ = faces;
    levels_ = levels;
    swizzles_ = effectiveSwizzles(format, swizzles);
    storage_ = std::move(storage);
    size_ = static_cast<std::size_t>(total);
    return true;
}

Extent TextureData::extent(std::uint32_t level) const
{
    if (empty())
        return Extent{0, 0, 0};
    return levelExtent(extent_, level);
}

// Stores the value as given, without combining it with the format's own swizzle as allocate does.
// An empty texture or an invalid entry leaves the current swizzle unchanged.
void TextureData::setSwizzles(const Swizzles &effective)
{
    if (!empty() && validSwizzles(effective))
        swizzles_ = effective;
}

// Does no range check; data() makes it first. For a cube array with 84 bytes per face, layer 1,
// face 2, level 1 starting at 64 gives (1 * 6 + 2) * 84 + 64 = 736.
std::size_t TextureData::offset(std::uint32_t layer, std::uint32_t face, std::uint32_t level) const
{
    return (std::size_t(layer) * faces_ + face) * faceSize_ + levelOffsets_[level];
}

const std::uint8_t *TextureData::data(std::uint32_t layer, std::uint32_t face, std::uint32_t level) const
{
    if (empty() || layer >= layers_ || face >= faces_ || level >= levels_)
        return nullptr;
    return storage_.get() + offset(layer, face, level);
}

std::uint8_t *TextureData::data(std::uint32_t layer, std::uint32_t face, std::uint32_t level)
{
    // as_const selects the const overload; without it this function would call itself forever.
    // Casting const away is fine because the object itself is not const here.
    return const_cast<std::uint8_t *>(std::as_const(*this).data(layer, face, level));
}

std::size_t TextureData::imageSize(std::uint32_t level) const
{
    if (empty() || level >= levels_)
        return 0;
    // The closing entry written by allocate makes this work for the last level too.
    return levelOffsets_[level + 1] - levelOffsets_[level];
}

std::uint32_t TextureData::maxLevels(Extent extent)
{
    std::uint32_t largest = std::max({extent.x, extent.y, extent.z});
    std::uint32_t levels = 0;
    // Counts the bits of the largest axis: 5 goes 5, 2, 1, which is three levels. An extent of all
    // zeros gives 0.
    for (; largest != 0; largest >>= 1)
        ++levels;
    return levels;
}

bool TextureData::isValidShape(Target target, Format format, Extent extent, std::uint32_t layers,
    std::uint32_t faces, std::uint32_t levels)
{
    return shapeProblem(target, format, extent, layers, faces, levels) == nullptr;
}

const char *TextureData::shapeProblem(Target target, Format format, Extent extent, std::uint32_t layers,
    std::uint32_t faces, std::uint32_t levels)
{
    if (!isValid(target))
        return "invalid target";
    if (!isValid(format))
        return "invalid format";
    if (extent.x == 0 || extent.y == 0 || extent.z == 0)
        return "zero extent";
    if (layers == 0 || faces == 0 || levels == 0)
        return "zero layer, face or level count";
    // Also what bounds the level table: 32-bit axes allow at most 32 levels.
    if (levels > maxLevels(extent))
        return "more mipmap levels than the extent allows";
    if (!isTargetArray(target) && target != TARGET_RECT_ARRAY && layers != 1)
        return "several layers for a target that is not an array";
    // Cube targets return from this branch, so the single-face rule below applies only to the
    // others.
    if (isTargetCube(target)) {
        if (faces != 6)
            return "cube map without six faces";
        if (extent.x != extent.y || extent.z != 1)
            return "cube map faces are not square";
        return nullptr;
    }
    if (faces != 1)
        return "several faces for a target that is not a cube map";
    if (isTarget1d(target) && (extent.y != 1 || extent.z != 1))
        return "1D texture with a height or depth";
    if (target != TARGET_3D && extent.z != 1)
        return "depth for a target that is not 3D";
    return nullptr;
}

std::uint64_t TextureData::imageSize(Format format, Extent extent)
{
    if (!isValid(format))
        return 0;
    const Extent block = blockExtent(format);
    // Rounds up to whole blocks: a width of 5 with blocks 4 wide gives (5 + 3) / 4 = 2. Widening
    // to 64 bits before the addition keeps an extent near the 32-bit limit from wrapping.
    const std::uint64_t bx = (std::uint64_t(extent.x) + block.x - 1) / block.x;
    const std::uint64_t by = (std::uint64_t(extent.y) + block.y - 1) / block.y;
    const std::uint64_t bz = (std::uint64_t(extent.z) + block.z - 1) / block.z;
    std::uint64_t size = blockSize(format);
    if (!checkedMul(size, bx, size) || !checkedMul(size, by, size) || !checkedMul(size, bz, size))
        return 0;
    return size;
}

std::uint64_t TextureData::storageSize(Target target, Format format, Extent extent, std::uint32_t layers,
    std::uint32_t faces, std::uint32_t levels)
{
    if (!isValidShape(target, format, extent, layers, faces, levels))
        return 0;
    // Every face has the same chain of levels, so one face is summed and then multiplied by the
    // face and layer counts.
    std::uint64_t face = 0;
    for (std::uint32_t level = 0; level < levels; ++level) {
        const std::uint64_t image = imageSize(format, levelExtent(extent, level));
        if (image == 0 || !checkedAdd(face, image, face))
            return 0;
    }
    std::uint64_t total = 0;
    if (!checkedMul(face, faces, total) || !checkedMul(total, layers, total) || total > kMaxStorage)
        return 0;
    return total;
}

bool operator==(const TextureData &a, const TextureData &b)
{
    if (a.target() != b.target() || a.format() != b.format() || a.extent() != b.extent()
        || a.layers() != b.layers() || a.faces() != b.faces() || a.levels() != b.levels()
        || a.swizzles() != b.swizzles() || a.size() != b.size())
        return false;
    // Equal sizes are established above, so memcmp stays within both buffers. Two empty textures
    // have null storage and are settled by the size test alone.
    return a.size() == 0 || std::memcmp(a.data(), b.data(), a.size()) == 0;
}

} // namespace texcontainer
