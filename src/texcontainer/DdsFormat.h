#pragma once

#include "texcontainer/ByteIo.h"
#include "texcontainer/Format.h"

#include <array>
#include <cstdint>

// DDS header constants and the per-format DDS description shared by the reader and the writer.
namespace texcontainer::detail {

constexpr std::uint32_t kDdsHeaderSize = 124;
constexpr std::uint32_t kDdsPixelFormatSize = 32;
constexpr std::uint32_t kDdsLegacyEnd = 4 + kDdsHeaderSize;
constexpr std::uint32_t kDdsExtendedEnd = kDdsLegacyEnd + 20;

// DDS_HEADER.dwFlags
constexpr std::uint32_t kDdsdCaps = 0x1;
constexpr std::uint32_t kDdsdHeight = 0x2;
constexpr std::uint32_t kDdsdWidth = 0x4;
constexpr std::uint32_t kDdsdPitch = 0x8;
constexpr std::uint32_t kDdsdPixelFormat = 0x1000;
constexpr std::uint32_t kDdsdMipmapCount = 0x20000;
constexpr std::uint32_t kDdsdLinearSize = 0x80000;
constexpr std::uint32_t kDdsdDepth = 0x800000;
// dwCaps, dwCaps2
constexpr std::uint32_t kDdsCapsTexture = 0x1000;
constexpr std::uint32_t kDdsCapsMipmap = 0x400000;
constexpr std::uint32_t kDdsCaps2Cubemap = 0x200;
constexpr std::uint32_t kDdsCaps2AllFaces = 0xFC00;
constexpr std::uint32_t kDdsCaps2Volume = 0x200000;
// DDS_PIXELFORMAT.dwFlags
constexpr std::uint32_t kDdpfAlphaPixels = 0x1;
constexpr std::uint32_t kDdpfAlpha = 0x2;
constexpr std::uint32_t kDdpfFourCc = 0x4;
constexpr std::uint32_t kDdpfRgb = 0x40;
constexpr std::uint32_t kDdpfYuv = 0x200;
constexpr std::uint32_t kDdpfLuminance = 0x20000;
// DDS_HEADER_DXT10
constexpr std::uint32_t kDimensionTexture1d = 2;
constexpr std::uint32_t kDimensionTexture2d = 3;
constexpr std::uint32_t kDimensionTexture3d = 4;
constexpr std::uint32_t kMiscTextureCube = 0x4;

constexpr std::uint32_t kFourCcDx10 = fourCc('D', 'X', '1', '0');
constexpr std::uint32_t kFourCcGli1 = fourCc('G', 'L', 'I', '1'); // DXGI numbers of our private namespace

struct DdsRow {
    std::uint32_t pixelFormatFlags; // for a legacy header
    std::uint32_t d3dFormat;        // legacy FourCC / D3DFMT code, or DX10 / GLI1: needs the extension
    bool privateDxgi;               // dxgi is in the 'GLI1' namespace
    std::uint32_t dxgi;
    std::array<std::uint32_t, 4> masks; // R, G, B, A
};

// Precondition: isValid(format).
const DdsRow &ddsRow(Format format);
// FORMAT_UNDEFINED when no format has that number.
Format findDxgiFormat(std::uint32_t dxgi, bool privateNamespace);
Format findD3dFormat(std::uint32_t code);
Format findMaskFormat(std::uint32_t bitCount, const std::array<std::uint32_t, 4> &masks);

} // namespace texcontainer::detail
