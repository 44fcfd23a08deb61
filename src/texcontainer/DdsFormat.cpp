/*
 * Finds the library's format for each way a DDS header can state one: a DXGI number, a legacy
 * code, or a bit count with channel masks. The two number lookups scan the row table that ddsRow
 * indexes directly; the mask lookup has its own candidate list. Each lookup is a linear scan that
 * returns the first match.
 */
#include "texcontainer/DdsFormat.h"

namespace texcontainer::detail {
namespace {

// Indexed by format - 1.
const DdsRow kDdsRows[FORMAT_COUNT] = {
#include "DdsTable.inc"
};

struct MaskCandidate {
    std::uint32_t bitCount;
    // In R, G, B, A order, as in DdsRow; 0 where the format lacks the channel.
    std::array<std::uint32_t, 4> masks;
    Format format;
};

// Tried in order, first exact match wins. Some entries carry masks no real file has (R8, RG8,
// RG3B2), kept so that files written with them read back.
const MaskCandidate kMaskCandidates[] = {
    {8, {0x0F, 0xF0, 0, 0}, FORMAT_RG4_UNORM_PACK8},
    {8, {0xFF, 0, 0, 0}, FORMAT_L8_UNORM_PACK8},
    {8, {0, 0, 0, 0xFF}, FORMAT_A8_UNORM_PACK8},
    {8, {0x00FF0000, 0, 0, 0}, FORMAT_R8_UNORM_PACK8},
    {8, {0x70, 0x38, 0xC0, 0}, FORMAT_RG3B2_UNORM_PACK8},
    {16, {0x000F, 0x00F0, 0x0F00, 0xF000}, FORMAT_RGBA4_UNORM_PACK16},
    {16, {0x0F00, 0x00F0, 0x000F, 0xF000}, FORMAT_BGRA4_UNORM_PACK16},
    {16, {0x001F, 0x07E0, 0xF800, 0}, FORMAT_R5G6B5_UNORM_PACK16},
    {16, {0xF800, 0x07E0, 0x001F, 0}, FORMAT_B5G6R5_UNORM_PACK16},
    {16, {0x001F, 0x03E0, 0x7C00, 0x8000}, FORMAT_RGB5A1_UNORM_PACK16},
    {16, {0x7C00, 0x03E0, 0x001F, 0x8000}, FORMAT_BGR5A1_UNORM_PACK16},
    {16, {0x00FF, 0, 0, 0xFF00}, FORMAT_LA8_UNORM_PACK8},
    {16, {0x00FF0000, 0x0000FF00, 0, 0}, FORMAT_RG8_UNORM_PACK8},
    {16, {0xFFFF, 0, 0, 0}, FORMAT_L16_UNORM_PACK16},
    {16, {0, 0, 0, 0xFFFF}, FORMAT_A16_UNORM_PACK16},
    {24, {0x0000FF, 0x00FF00, 0xFF0000, 0}, FORMAT_RGB8_UNORM_PACK8},
    {24, {0xFF0000, 0x00FF00, 0x0000FF, 0}, FORMAT_BGR8_UNORM_PACK8},
    {32, {0x00FF0000, 0x0000FF00, 0x000000FF, 0}, FORMAT_BGR8_UNORM_PACK32},
    {32, {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000}, FORMAT_BGRA8_UNORM_PACK8},
    {32, {0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000}, FORMAT_RGBA8_UNORM_PACK8},
    {32, {0x000003FF, 0x000FFC00, 0x3FF00000, 0xC0000000}, FORMAT_RGB10A2_UNORM_PACK32},
    {32, {0x0000FFFF, 0, 0, 0xFFFF0000}, FORMAT_LA16_UNORM_PACK16},
    {32, {0x0000FFFF, 0xFFFF0000, 0, 0}, FORMAT_RG16_UNORM_PACK16},
    {32, {0xFFFFFFFF, 0, 0, 0}, FORMAT_R32_SFLOAT_PACK32},
};

} // namespace

// The reference points into the static table, so it stays valid for the whole run.
const DdsRow &ddsRow(Format format) { return kDdsRows[format - 1]; }

Format findDxgiFormat(std::uint32_t dxgi, bool privateNamespace)
{
    for (std::int32_t f = FORMAT_FIRST; f <= FORMAT_LAST; ++f) {
        const DdsRow &row = kDdsRows[f - 1];
        // The namespace must match too, since the same number can mean another format in the other
        // one.
        if (row.privateDxgi == privateNamespace && row.dxgi == dxgi)
            return static_cast<Format>(f);
    }
    return FORMAT_UNDEFINED;
}

Format findD3dFormat(std::uint32_t code)
{
    // Rows that need an extended header hold one of these markers as their code, so the scan would
    // return the first such row instead of no match.
    if (code == kFourCcDx10 || code == kFourCcGli1)
        return FORMAT_UNDEFINED;
    for (std::int32_t f = FORMAT_FIRST; f <= FORMAT_LAST; ++f) {
        if (kDdsRows[f - 1].d3dFormat == code)
            return static_cast<Format>(f);
    }
    return FORMAT_UNDEFINED;
}

Format findMaskFormat(std::uint32_t bitCount, const std::array<std::uint32_t, 4> &masks)
{
    for (const MaskCandidate &candidate : kMaskCandidates) {
        // All four masks must be equal, alpha included: 32 bits with 0x00FF0000, 0x0000FF00,
        // 0x000000FF give BGRA8 when alpha is 0xFF000000 but BGR8 when it is 0.
        if (candidate.bitCount == bitCount && candidate.masks == masks)
            return candidate.format;
    }
    return FORMAT_UNDEFINED;
}

} // namespace texcontainer::detail
