#pragma once

#include "texcontainer/Extent.h"
#include "texcontainer/Format.h"
#include "texcontainer/Target.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace texcontainer {

// The texels of one texture in memory: every layer, face and mipmap level, stored layer by layer,
// within a layer face by face, within a face level by level (largest first), each image tightly
// packed in whole blocks. A default-constructed or refused TextureData is empty().
class TextureData {
public:
    // Marks the constructor whose storage is left uninitialised for a loader that fills every byte.
    struct Uninitialized {};

    TextureData() = default;
    // Zero-filled storage. An impossible shape (see isValidShape) or a size that does not fit in
    // memory gives an empty texture. `swizzles` is the custom swizzle, applied on top of the
    // format's own (see swizzles()).
    TextureData(Target target, Format format, Extent extent, std::uint32_t layers, std::uint32_t faces,
        std::uint32_t levels, Swizzles swizzles = identitySwizzles());
    TextureData(Uninitialized, Target target, Format format, Extent extent, std::uint32_t layers,
        std::uint32_t faces, std::uint32_t levels, Swizzles swizzles = identitySwizzles());

    TextureData(TextureData &&other) noexcept;
    TextureData &operator=(TextureData &&other) noexcept;
    TextureData(const TextureData &) = delete;
    TextureData &operator=(const TextureData &) = delete;
    ~TextureData() = default;

    bool empty() const { return !storage_; }
    Target target() const { return target_; }
    Format format() const { return format_; }
    // Extent of a level: each axis halves per level, never below 1. {0,0,0} when empty.
    Extent extent(std::uint32_t level = 0) const;
    std::uint32_t layers() const { return layers_; }
    std::uint32_t faces() const { return faces_; }
    std::uint32_t levels() const { return levels_; }
    // The effective swizzle: for each channel the format's own swizzle entry selected by the custom
    // swizzle (ZERO and ONE pass through). With the identity custom swizzle this is
    // formatSwizzles(format()). All ZERO when empty.
    Swizzles swizzles() const { return swizzles_; }
    // Replaces the effective swizzle (containers that store it read it back unchanged).
    void setSwizzles(const Swizzles &effective);

    // The image of one layer, face and level; nullptr when out of range or empty.
    const std::uint8_t *data(std::uint32_t layer, std::uint32_t face, std::uint32_t level) const;
    std::uint8_t *data(std::uint32_t layer, std::uint32_t face, std::uint32_t level);
    // The whole storage.
    const std::uint8_t *data() const { return storage_.get(); }
    std::uint8_t *data() { return storage_.get(); }
    // Bytes of one image of a level (whole blocks); 0 when out of range.
    std::size_t imageSize(std::uint32_t level) const;
    // Bytes of all images.
    std::size_t size() const { return size_; }

    // floor(log2(largest axis)) + 1: the levels down to 1x1x1.
    static std::uint32_t maxLevels(Extent extent);
    // Target, format and counts that make a texture: a valid target and format, every axis and
    // count at least 1, no more levels than maxLevels, and the target's own rules (1D: y = z = 1;
    // 2D and rectangle: z = 1; non-arrays: one layer; cube maps: six faces of x = y, z = 1;
    // every other target: one face).
    static bool isValidShape(Target target, Format format, Extent extent, std::uint32_t layers,
        std::uint32_t faces, std::uint32_t levels);
    // What makes a shape invalid, in words; nullptr for a valid shape.
    static const char *shapeProblem(Target target, Format format, Extent extent, std::uint32_t layers,
        std::uint32_t faces, std::uint32_t levels);
    // Bytes of one image of `extent` in `format`, 0 on overflow or for an invalid format.
    static std::uint64_t imageSize(Format format, Extent extent);
    // Bytes of every image of such a texture; 0 when the shape is invalid or the size overflows.
    static std::uint64_t storageSize(Target target, Format format, Extent extent, std::uint32_t layers,
        std::uint32_t faces, std::uint32_t levels);

private:
    static constexpr std::uint32_t kMaxLevels = 32; // 32-bit extents halve at most 32 times

    bool allocate(Target target, Format format, Extent extent, std::uint32_t layers, std::uint32_t faces,
        std::uint32_t levels, Swizzles swizzles, bool zeroed);
    std::size_t offset(std::uint32_t layer, std::uint32_t face, std::uint32_t level) const;

    Target target_ = TARGET_INVALID;
    Format format_ = FORMAT_UNDEFINED;
    Extent extent_{0, 0, 0};
    std::uint32_t layers_ = 0;
    std::uint32_t faces_ = 0;
    std::uint32_t levels_ = 0;
    Swizzles swizzles_{SWIZZLE_ZERO, SWIZZLE_ZERO, SWIZZLE_ZERO, SWIZZLE_ZERO};
    std::unique_ptr<std::uint8_t[]> storage_;
    std::size_t size_ = 0;
    std::size_t faceSize_ = 0;
    std::array<std::size_t, kMaxLevels + 1> levelOffsets_{}; // within a face; [levels] = face size
};

// Same shape, swizzles and bytes.
bool operator==(const TextureData &a, const TextureData &b);
inline bool operator!=(const TextureData &a, const TextureData &b) { return !(a == b); }

} // namespace texcontainer
