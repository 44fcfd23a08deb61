#pragma once

#include "texcontainer/Format.h"
#include "texcontainer/Target.h"

#include <array>
#include <cstdint>

namespace texcontainer {

// OpenGL description of a format: the values to give glTexStorage* (internalFormat) and
// glTexSubImage* (externalFormat, type), and the GL_TEXTURE_SWIZZLE_R/G/B/A values.
// Some internal formats and types are private numbers (0xF000..0xF011, 0xFFF6..0xFFFE) with no
// OpenGL equivalent; they only appear for formats OpenGL cannot sample.
struct GlFormat {
    std::uint32_t internalFormat = 0;
    std::uint32_t externalFormat = 0; // 0 for compressed formats
    std::uint32_t type = 0;           // 0 for compressed and depth/stencil formats
    std::array<std::uint32_t, 4> swizzles{};
};

// Translation for an OpenGL 3.3 context (texture swizzle available): BGR/BGRA data is uploaded
// as RGB/RGBA and the channel order is fixed by the swizzle. Pass the texture's swizzles().
// An invalid format gives all zeros.
GlFormat translate(Format format, const Swizzles &swizzles);

// GL_TEXTURE_2D etc.; both rectangle targets give GL_TEXTURE_RECTANGLE; 0 for TARGET_INVALID.
std::uint32_t translateTarget(Target target);

// The (internal, external, type) triple a KTX file stores for a format: like translate(), but BGR
// families keep GL_BGR/GL_BGRA and the luminance/alpha formats keep their legacy enums. The
// swizzles of the result are always GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA.
GlFormat translateKtx(Format format);
// Reverse of translateKtx; FORMAT_UNDEFINED when no format has that exact triple.
Format findKtxFormat(std::uint32_t internalFormat, std::uint32_t externalFormat, std::uint32_t type);

// A KTX 1 file may store an unsized internal format (GL_RGBA, GL_RGB, GL_LUMINANCE, ...) and leave
// the size to its data's type, as glTexImage2D does: GL_RGBA with GL_UNSIGNED_BYTE is GL_RGBA8.
struct UnsizedFormat {
    std::uint32_t unsizedInternalFormat;
    std::uint32_t type; // GL_HALF_FLOAT stands for GL_HALF_FLOAT_OES too
    std::uint32_t sizedInternalFormat;
    const char *unsizedName;
    const char *sizedName;
};
// The sized format for an unsized one and a type; null when the internal format is sized or the
// pair has none.
const UnsizedFormat *findUnsizedFormat(std::uint32_t internalFormat, std::uint32_t type);

} // namespace texcontainer
