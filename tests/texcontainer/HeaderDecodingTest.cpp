// Handcrafted headers of each container and what the loader must make of them.
#include "ContainerBytes.h"

#include "texcontainer/Loader.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace texcontainer;
using namespace tctest;

namespace {

// What the loader must report for one file. The same layers, faces and levelSizes also tell the
// file builder which images to write. Each entry of levelSizes is the byte size of one image,
// meaning one face of one layer with all its depth slices, and the number of entries is the number
// of levels.
struct Expected {
    Container container;
    Format format;
    Target target;
    Extent extent;
    std::uint32_t layers, faces;
    std::vector<std::uint32_t> levelSizes;
};

// One row of the table. The file is a function and not a byte array because its images are derived
// from the expected shape when the test runs; the row itself supplies just the header fields.
struct Case {
    const char *name;
    std::function<Bytes(const Images &)> file;
    Expected expected;
};

// Pixel-format flags of the DDS header, which tell how the bit masks are to be read. Rows that
// also have an alpha mask add a bare 1, the DDPF_ALPHAPIXELS flag.
constexpr std::uint32_t kDdpfFourCc = 0x4, kDdpfRgb = 0x40, kDdpfAlpha = 0x2, kDdpfLuminance = 0x20000;
// Bit 0x2, DDSD_HEIGHT, is left out, as suits a 1D texture. One 1D array row keeps the default
// flags instead and must still be read as 1D.
constexpr std::uint32_t kNoHeight = 0x1005 | 0x20000; // CAPS WIDTH PIXELFORMAT MIPMAPCOUNT

// Fields for a header whose format is given by its FourCC alone. The code is either four
// characters such as DXT1 or a plain D3DFORMAT number such as 113. Rows for cube maps and volumes
// change the returned copy further.
DdsFields legacyFourCc(std::uint32_t code, std::uint32_t w, std::uint32_t h, std::uint32_t mips = 1)
{
    DdsFields f;
    f.fourCc = code;
    f.width = w;
    f.height = h;
    // Passed on unchanged, also when 0: a row relies on that to check that a count of 0 is read as
    // one level.
    f.mipMapCount = mips;
    return f;
}

// Fields for a 2x2 image whose format is given by bit masks. Masks apply to the little-endian
// texel value, so red at 0xFF0000 lies in the third byte: A8R8G8B8 is stored as B, G, R, A and
// expected as BGRA8. The bit count gives the size, so 24 bits make 2 * 2 * 3 = 12 bytes.
DdsFields masks(std::uint32_t pfFlags, std::uint32_t bits, std::uint32_t r, std::uint32_t g, std::uint32_t b, std::uint32_t a)
{
    DdsFields f;
    f.width = f.height = 2;
    f.pfFlags = pfFlags;
    f.bitCount = bits;
    f.masks[0] = r, f.masks[1] = g, f.masks[2] = b, f.masks[3] = a;
    return f;
}

// Fields for a header with the DX10 extension, where a DXGI number names the format. The
// dimension, misc and caps2 fields keep their defaults, so rows for 1D, cube and volume textures
// set them afterwards.
DdsFields dx10(std::uint32_t dxgi, std::uint32_t w = 2, std::uint32_t h = 2, std::uint32_t arraySize = 1)
{
    DdsFields f;
    // In a DDS file this code announces the extension, so it is set together with extended. The
    // GLI1 row replaces only the code and keeps the rest.
    f.fourCc = cc("DX10");
    f.extended = true;
    f.dxgi = dxgi;
    f.width = w;
    f.height = h;
    f.arraySize = arraySize;
    return f;
}

// Turns a lambda that returns header fields into the file function of a row. The lambda is
// captured by value because the table keeps the function long after the temporary is gone, and it
// runs again for each file, so no fields carry over between files.
template <typename F>
std::function<Bytes(const Images &)> dds(F edit)
{
    return [edit](const Images &images) {
        DdsFields f = edit();
        return ddsFile(f, images);
    };
}

// Fields for a KTX header. Compressed formats pass 0 for format and type, and a height of 0 marks
// a 1D texture, which the loader must report with height 1.
KtxFields ktx(std::uint32_t internal, std::uint32_t format, std::uint32_t type, std::uint32_t w, std::uint32_t h)
{
    KtxFields f;
    f.internalFormat = internal;
    // Both fields get the same value, which suits these rows: for compressed ones that makes
    // baseFormat 0 too.
    f.format = f.baseFormat = format;
    f.type = type;
    f.width = w;
    f.height = h;
    return f;
}

template <typename F>
std::function<Bytes(const Images &)> ktxCase(F edit)
{
    return [edit](const Images &images) { return ktxFile(edit(), images); };
}

// KMG rows set only what differs from the defaults of KmgFields. The cube row leaves width and
// height alone and expects 4x4; the rectangle row leaves the format alone and expects RGBA8.
template <typename F>
std::function<Bytes(const Images &)> kmgCase(F edit)
{
    return [edit](const Images &images) { return kmgFile(edit(), images); };
}

const Container D = Container::Dds, T = Container::Ktx, M = Container::Kmg;

// Sizes follow from the extent, which halves per level, rounds down and stops at 1. RGBA8 at 5x3
// gives 5 * 3 * 4 = 60 bytes, then 2x1 with 8 and 1x1 with 4. Block formats round up to whole
// blocks: the DXT5 cube map has 16 bytes at 4x4, 2x2 and 1x1 alike. Layers and faces are not
// multiplied in.
const Case kCases[] = {
    // DDS, legacy FourCC codes
    {"dds DXT1 with mips", dds([] { auto f = legacyFourCc(cc("DXT1"), 8, 8, 2); return f; }),
        {D, FORMAT_RGBA_DXT1_UNORM_BLOCK8, TARGET_2D, {8, 8, 1}, 1, 1, {32, 8}}},
    {"dds DXT3", dds([] { return legacyFourCc(cc("DXT3"), 4, 4); }),
        {D, FORMAT_RGBA_DXT3_UNORM_BLOCK16, TARGET_2D, {4, 4, 1}, 1, 1, {16}}},
    {"dds BC4U", dds([] { return legacyFourCc(cc("BC4U"), 4, 4); }),
        {D, FORMAT_R_ATI1N_UNORM_BLOCK8, TARGET_2D, {4, 4, 1}, 1, 1, {8}}},
    {"dds BC5S", dds([] { return legacyFourCc(cc("BC5S"), 4, 4); }),
        {D, FORMAT_RG_ATI2N_SNORM_BLOCK16, TARGET_2D, {4, 4, 1}, 1, 1, {16}}},
    {"dds ATI2", dds([] { return legacyFourCc(cc("ATI2"), 8, 4); }),
        {D, FORMAT_RG_ATI2N_UNORM_BLOCK16, TARGET_2D, {8, 4, 1}, 1, 1, {32}}},
    {"dds D3DFMT A16B16G16R16F", dds([] { return legacyFourCc(113, 2, 2); }),
        {D, FORMAT_RGBA16_SFLOAT_PACK16, TARGET_2D, {2, 2, 1}, 1, 1, {32}}},
    {"dds D3DFMT A32B32G32R32F", dds([] { return legacyFourCc(116, 2, 1); }),
        {D, FORMAT_RGBA32_SFLOAT_PACK32, TARGET_2D, {2, 1, 1}, 1, 1, {32}}},
    {"dds D3DFMT R16F", dds([] { return legacyFourCc(111, 2, 2); }),
        {D, FORMAT_R16_SFLOAT_PACK16, TARGET_2D, {2, 2, 1}, 1, 1, {8}}},
    {"dds D3DFMT G16R16", dds([] { return legacyFourCc(34, 2, 2); }),
        {D, FORMAT_RG16_UNORM_PACK16, TARGET_2D, {2, 2, 1}, 1, 1, {16}}},
    {"dds DXT5 cube map", dds([] { auto f = legacyFourCc(cc("DXT5"), 4, 4, 3); f.caps2 = 0xFE00; return f; }),
        {D, FORMAT_RGBA_DXT5_UNORM_BLOCK16, TARGET_CUBE, {4, 4, 1}, 1, 6, {16, 16, 16}}},
    {"dds DXT5 volume", dds([] {
         // A legacy volume needs the depth flag 0x800000 and the caps2 bit 0x200000 besides the
         // depth itself. Blocks are flat, so each slice has its own: level 0 is 4 slices of 16
         // bytes, level 1 is 2x2x2 with 2 slices and 32 bytes.
         auto f = legacyFourCc(cc("DXT5"), 4, 4, 2);
         f.flags |= 0x800000;
         f.depth = 4;
         f.caps2 = 0x200000;
         return f;
     }),
        {D, FORMAT_RGBA_DXT5_UNORM_BLOCK16, TARGET_3D, {4, 4, 4}, 1, 1, {64, 32}}},
    {"dds mip count 0 with the flag", dds([] { return legacyFourCc(cc("DXT1"), 4, 4, 0); }),
        {D, FORMAT_RGBA_DXT1_UNORM_BLOCK8, TARGET_2D, {4, 4, 1}, 1, 1, {8}}},
    // DDS, bit masks
    {"dds A8R8G8B8", dds([] { return masks(kDdpfRgb | 1, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000); }),
        {D, FORMAT_BGRA8_UNORM_PACK8, TARGET_2D, {2, 2, 1}, 1, 1, {16}}},
    {"dds A8B8G8R8", dds([] { return masks(kDdpfRgb | 1, 32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000); }),
        {D, FORMAT_RGBA8_UNORM_PACK8, TARGET_2D, {2, 2, 1}, 1, 1, {16}}},
    {"dds X8R8G8B8", dds([] { return masks(kDdpfRgb, 32, 0xFF0000, 0xFF00, 0xFF, 0); }),
        {D, FORMAT_BGR8_UNORM_PACK32, TARGET_2D, {2, 2, 1}, 1, 1, {16}}},
    {"dds R8G8B8", dds([] { return masks(kDdpfRgb, 24, 0xFF0000, 0xFF00, 0xFF, 0); }),
        {D, FORMAT_BGR8_UNORM_PACK8, TARGET_2D, {2, 2, 1}, 1, 1, {12}}},
    {"dds R5G6B5", dds([] { return masks(kDdpfRgb, 16, 0xF800, 0x7E0, 0x1F, 0); }),
        {D, FORMAT_B5G6R5_UNORM_PACK16, TARGET_2D, {2, 2, 1}, 1, 1, {8}}},
    {"dds A2B10G10R10", dds([] { return masks(kDdpfRgb | 1, 32, 0x3FF, 0xFFC00, 0x3FF00000, 0xC0000000); }),
        {D, FORMAT_RGB10A2_UNORM_PACK32, TARGET_2D, {2, 2, 1}, 1, 1, {16}}},
    {"dds L8", dds([] { return masks(kDdpfLuminance, 8, 0xFF, 0, 0, 0); }),
        {D, FORMAT_L8_UNORM_PACK8, TARGET_2D, {2, 2, 1}, 1, 1, {4}}},
    {"dds A8", dds([] { return masks(kDdpfAlpha, 8, 0, 0, 0, 0xFF); }),
        {D, FORMAT_A8_UNORM_PACK8, TARGET_2D, {2, 2, 1}, 1, 1, {4}}},
    {"dds A8L8", dds([] { return masks(kDdpfLuminance | 1, 16, 0xFF, 0, 0, 0xFF00); }),
        {D, FORMAT_LA8_UNORM_PACK8, TARGET_2D, {2, 2, 1}, 1, 1, {8}}},
    // DDS, DX10 extension
    {"dds DX10 RGBA16F array", dds([] { return dx10(10, 2, 2, 3); }),
        {D, FORMAT_RGBA16_SFLOAT_PACK16, TARGET_2D_ARRAY, {2, 2, 1}, 3, 1, {32}}},
    {"dds DX10 R11G11B10", dds([] { return dx10(26); }),
        {D, FORMAT_RG11B10_UFLOAT_PACK32, TARGET_2D, {2, 2, 1}, 1, 1, {16}}},
    {"dds DX10 R9G9B9E5", dds([] { return dx10(67); }),
        {D, FORMAT_RGB9E5_UFLOAT_PACK32, TARGET_2D, {2, 2, 1}, 1, 1, {16}}},
    {"dds DX10 BC6H", dds([] { return dx10(95, 4, 4); }),
        {D, FORMAT_RGB_BP_UFLOAT_BLOCK16, TARGET_2D, {4, 4, 1}, 1, 1, {16}}},
    {"dds DX10 BC7 sRGB", dds([] { return dx10(99, 4, 4); }),
        {D, FORMAT_RGBA_BP_SRGB_BLOCK16, TARGET_2D, {4, 4, 1}, 1, 1, {16}}},
    {"dds DX10 BC1 sRGB", dds([] { return dx10(72, 4, 4); }),
        {D, FORMAT_RGBA_DXT1_SRGB_BLOCK8, TARGET_2D, {4, 4, 1}, 1, 1, {8}}},
    {"dds DX10 D24S8", dds([] { return dx10(45); }),
        {D, FORMAT_D24_UNORM_S8_UINT_PACK32, TARGET_2D, {2, 2, 1}, 1, 1, {16}}},
    {"dds DX10 D32F", dds([] { return dx10(40); }),
        {D, FORMAT_D32_SFLOAT_PACK32, TARGET_2D, {2, 2, 1}, 1, 1, {16}}},
    {"dds DX10 BGRA8", dds([] { return dx10(87); }),
        {D, FORMAT_BGRA8_UNORM_PACK8, TARGET_2D, {2, 2, 1}, 1, 1, {16}}},
    {"dds DX10 ASTC 10x10 code 178", dds([] { return dx10(178, 10, 10); }),
        {D, FORMAT_RGBA_ASTC_10X10_SRGB_BLOCK16, TARGET_2D, {10, 10, 1}, 1, 1, {16}}},
    {"dds DX10 1D", dds([] { auto f = dx10(28, 8, 1); f.flags = kNoHeight; f.dimension = 2; return f; }),
        {D, FORMAT_RGBA8_UNORM_PACK8, TARGET_1D, {8, 1, 1}, 1, 1, {32}}},
    {"dds DX10 1D array", dds([] { auto f = dx10(28, 8, 1, 4); f.flags = kNoHeight; f.dimension = 2; return f; }),
        {D, FORMAT_RGBA8_UNORM_PACK8, TARGET_1D_ARRAY, {8, 1, 1}, 4, 1, {32}}},
    {"dds DX10 1D array with DDSD_HEIGHT", dds([] { auto f = dx10(28, 8, 1, 2); f.dimension = 2; return f; }),
        {D, FORMAT_RGBA8_UNORM_PACK8, TARGET_1D_ARRAY, {8, 1, 1}, 2, 1, {32}}},
    {"dds DX10 cube array", dds([] { auto f = dx10(28, 2, 2, 2); f.misc = 4; return f; }),
        {D, FORMAT_RGBA8_UNORM_PACK8, TARGET_CUBE_ARRAY, {2, 2, 1}, 2, 6, {16}}},
    {"dds DX10 cube by caps", dds([] { auto f = dx10(28, 2, 2); f.caps2 = 0xFE00; return f; }),
        {D, FORMAT_RGBA8_UNORM_PACK8, TARGET_CUBE, {2, 2, 1}, 1, 6, {16}}},
    {"dds DX10 volume", dds([] {
         // Here the extension states the volume through dimension 4, and the flags stay as dx10()
         // left them, without the 0x800000 that the legacy volume adds. One byte per texel gives 4
         // * 4 * 2 = 32, then 2 * 2 * 1 = 4.
         auto f = dx10(61, 4, 4);
         f.dimension = 4;
         f.depth = 2;
         f.caps2 = 0x200000;
         f.mipMapCount = 2;
         return f;
     }),
        {D, FORMAT_R8_UNORM_PACK8, TARGET_3D, {4, 4, 2}, 1, 1, {32, 4}}},
    {"dds GLI1 RGB8", dds([] { auto f = dx10(24); f.fourCc = cc("GLI1"); return f; }),
        {D, FORMAT_RGB8_UNORM_PACK8, TARGET_2D, {2, 2, 1}, 1, 1, {12}}},
    // KTX
    {"ktx RGBA8 with mips", ktxCase([] { auto f = ktx(0x8058, 0x1908, 0x1401, 5, 3); f.mipLevels = 3; return f; }),
        {T, FORMAT_RGBA8_UNORM_PACK8, TARGET_2D, {5, 3, 1}, 1, 1, {60, 8, 4}}},
    {"ktx SRGB8_ALPHA8", ktxCase([] { return ktx(0x8C43, 0x1908, 0x1401, 2, 2); }),
        {T, FORMAT_RGBA8_SRGB_PACK8, TARGET_2D, {2, 2, 1}, 1, 1, {16}}},
    {"ktx BGRA8", ktxCase([] { return ktx(0x8058, 0x80E1, 0x1401, 2, 2); }),
        {T, FORMAT_BGRA8_UNORM_PACK8, TARGET_2D, {2, 2, 1}, 1, 1, {16}}},
    {"ktx RGBA16F", ktxCase([] { return ktx(0x881A, 0x1908, 0x140B, 2, 2); }),
        {T, FORMAT_RGBA16_SFLOAT_PACK16, TARGET_2D, {2, 2, 1}, 1, 1, {32}}},
    {"ktx R11F_G11F_B10F", ktxCase([] { return ktx(0x8C3A, 0x1907, 0x8C3B, 2, 2); }),
        {T, FORMAT_RG11B10_UFLOAT_PACK32, TARGET_2D, {2, 2, 1}, 1, 1, {16}}},
    {"ktx DEPTH_COMPONENT24", ktxCase([] { return ktx(0x81A6, 0x1902, 0, 2, 2); }),
        {T, FORMAT_D24_UNORM_PACK32, TARGET_2D, {2, 2, 1}, 1, 1, {16}}},
    {"ktx DXT1 RGBA", ktxCase([] { return ktx(0x83F1, 0, 0, 4, 4); }),
        {T, FORMAT_RGBA_DXT1_UNORM_BLOCK8, TARGET_2D, {4, 4, 1}, 1, 1, {8}}},
    {"ktx ETC2 RGB", ktxCase([] { auto f = ktx(0x9274, 0, 0, 8, 8); f.mipLevels = 4; return f; }),
        {T, FORMAT_RGB_ETC2_UNORM_BLOCK8, TARGET_2D, {8, 8, 1}, 1, 1, {32, 8, 8, 8}}},
    {"ktx ASTC 4x4", ktxCase([] { return ktx(0x93B0, 0, 0, 4, 4); }),
        {T, FORMAT_RGBA_ASTC_4X4_UNORM_BLOCK16, TARGET_2D, {4, 4, 1}, 1, 1, {16}}},
    {"ktx BPTC float", ktxCase([] { return ktx(0x8E8F, 0, 0, 4, 4); }),
        {T, FORMAT_RGB_BP_UFLOAT_BLOCK16, TARGET_2D, {4, 4, 1}, 1, 1, {16}}},
    {"ktx 2D array", ktxCase([] { auto f = ktx(0x8058, 0x1908, 0x1401, 2, 2); f.arrayElements = 3; return f; }),
        {T, FORMAT_RGBA8_UNORM_PACK8, TARGET_2D_ARRAY, {2, 2, 1}, 3, 1, {16}}},
    {"ktx cube map", ktxCase([] { auto f = ktx(0x8058, 0x1908, 0x1401, 2, 2); f.faces = 6; f.mipLevels = 2; return f; }),
        {T, FORMAT_RGBA8_UNORM_PACK8, TARGET_CUBE, {2, 2, 1}, 1, 6, {16, 4}}},
    {"ktx cube array", ktxCase([] { auto f = ktx(0x8058, 0x1908, 0x1401, 2, 2); f.faces = 6; f.arrayElements = 2; return f; }),
        {T, FORMAT_RGBA8_UNORM_PACK8, TARGET_CUBE_ARRAY, {2, 2, 1}, 2, 6, {16}}},
    {"ktx 1D", ktxCase([] { return ktx(0x8058, 0x1908, 0x1401, 8, 0); }),
        {T, FORMAT_RGBA8_UNORM_PACK8, TARGET_1D, {8, 1, 1}, 1, 1, {32}}},
    {"ktx 1D array", ktxCase([] { auto f = ktx(0x8058, 0x1908, 0x1401, 8, 0); f.arrayElements = 2; return f; }),
        {T, FORMAT_RGBA8_UNORM_PACK8, TARGET_1D_ARRAY, {8, 1, 1}, 2, 1, {32}}},
    {"ktx 3D", ktxCase([] { auto f = ktx(0x8229, 0x1903, 0x1401, 4, 4); f.depth = 2; f.mipLevels = 3; return f; }),
        {T, FORMAT_R8_UNORM_PACK8, TARGET_3D, {4, 4, 2}, 1, 1, {32, 4, 1}}},
    {"ktx key/value data skipped", ktxCase([] { auto f = ktx(0x8058, 0x1908, 0x1401, 2, 2); f.keyValueBytes = 24; return f; }),
        {T, FORMAT_RGBA8_UNORM_PACK8, TARGET_2D, {2, 2, 1}, 1, 1, {16}}},
    {"ktx 0 levels reads one", ktxCase([] { auto f = ktx(0x8058, 0x1908, 0x1401, 2, 2); f.mipLevels = 0; return f; }),
        {T, FORMAT_RGBA8_UNORM_PACK8, TARGET_2D, {2, 2, 1}, 1, 1, {16}}},
    {"ktx big-endian header", ktxCase([] { auto f = ktx(0x8C43, 0x1908, 0x1401, 2, 2); f.bigEndian = true; f.mipLevels = 2; return f; }),
        {T, FORMAT_RGBA8_SRGB_PACK8, TARGET_2D, {2, 2, 1}, 1, 1, {16, 4}}},
    // KMG
    {"kmg RGBA16F cube", kmgCase([] {
         // The format is written as a number, so the row does not follow the Format enum if its
         // values ever shift; stored files would not follow either. maxLevel is the index of the
         // last level, hence 1 for two levels.
         KmgFields f;
         f.format = 97, f.target = 7, f.faces = 6, f.levels = 2, f.maxLevel = 1;
         return f;
     }),
        {M, FORMAT_RGBA16_SFLOAT_PACK16, TARGET_CUBE, {4, 4, 1}, 1, 6, {128, 32}}},
    {"kmg R8 3D", kmgCase([] {
         // Depth shrinks with the other sides: 4x4x4, 2x2x2 and 1x1x1 give 64, 8 and 1 bytes.
         KmgFields f;
         f.format = 9, f.target = 4, f.depth = 4, f.levels = 3, f.maxLevel = 2;
         return f;
     }),
        {M, FORMAT_R8_UNORM_PACK8, TARGET_3D, {4, 4, 4}, 1, 1, {64, 8, 1}}},
    {"kmg BC7 2D array", kmgCase([] {
         // At 8x8 there are four blocks of 16 bytes, so 64, then one block at 4x4. The three
         // layers do not enter these sizes.
         KmgFields f;
         f.format = 145, f.target = 3, f.width = 8, f.height = 8, f.layers = 3, f.levels = 2, f.maxLevel = 1;
         return f;
     }),
        {M, FORMAT_RGBA_BP_UNORM_BLOCK16, TARGET_2D_ARRAY, {8, 8, 1}, 3, 1, {64, 16}}},
    {"kmg rectangle", kmgCase([] {
         KmgFields f;
         f.target = 5, f.width = 3, f.height = 2;
         return f;
     }),
        {M, FORMAT_RGBA8_UNORM_PACK8, TARGET_RECT, {3, 2, 1}, 1, 1, {24}}},
};

} // namespace

TEST(HeaderDecoding, EachCaseGivesItsShapeAndImages)
{
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.name);
        const Expected &e = c.expected;
        // The images are built from the expected values, so a wrong levelSizes entry also makes a
        // wrong file. Look at the row first when a new case is refused.
        const Bytes file = c.file(Images{e.layers, e.faces, e.levelSizes});
        const LoadResult result = tryLoad(file.data(), file.size());
        const TextureData &t = result.texture;
        // An empty texture has no images to compare, so the test stops here and prints the
        // loader's reason. This leaves the whole test, so later rows are not run until the failing
        // one is mended.
        ASSERT_FALSE(t.empty()) << result.error;
        EXPECT_EQ(result.container, e.container);
        EXPECT_EQ(result.error, "");
        EXPECT_EQ(t.format(), e.format) << formatName(t.format());
        EXPECT_EQ(t.target(), e.target) << targetName(t.target());
        EXPECT_EQ(t.extent(), e.extent);
        EXPECT_EQ(t.layers(), e.layers);
        EXPECT_EQ(t.faces(), e.faces);
        // Must stop on a mismatch, because the loop below uses the texture's level count to index
        // levelSizes.
        ASSERT_EQ(t.levels(), e.levelSizes.size());
        for (std::uint32_t level = 0; level < t.levels(); ++level)
            EXPECT_EQ(t.imageSize(level), e.levelSizes[level]) << "level " << level;
        // Sizes alone would not reveal swapped faces, layers or levels; the contents written by
        // the builder do.
        EXPECT_TRUE(imagesTagged(t)) << "images out of place";
    }
}

// The file stores three levels, but the header exposes only levels 1 to 2. The texture must then
// start at stored level 1, so its extent is 2x2 and not the 4x4 of the header.
TEST(HeaderDecoding, KmgViewKeepsOnlyTheLevelRange)
{
    KmgFields f;
    f.width = f.height = 4;
    f.levels = 3;
    // Both ends of the range are included: 2 - 1 + 1 = 2 levels.
    f.baseLevel = 1;
    f.maxLevel = 2;
    const Bytes file = kmgFile(f, Images{1, 1, {64, 16, 4}});
    const TextureData t = load(file.data(), file.size());
    ASSERT_FALSE(t.empty());
    EXPECT_EQ(t.levels(), 2u);
    EXPECT_EQ(t.extent(), (Extent{2, 2, 1}));
    EXPECT_EQ(t.imageSize(0), 16u);
    // The level is the last argument on both sides. Level 0 of the texture must hold the bytes of
    // stored level 1, and level 1 those of stored level 2.
    EXPECT_EQ(t.data(0, 0, 0)[0], imageByte(0, 0, 1));
    EXPECT_EQ(t.data(0, 0, 1)[0], imageByte(0, 0, 2));
}

TEST(HeaderDecoding, KmgSwizzleReadsBackAsStored)
{
    KmgFields f;
    // The header field takes the value of the Format enum directly, which is also what the bare
    // numbers in the table stand for.
    f.format = FORMAT_A8_UNORM_PACK8;
    f.swizzles[0] = f.swizzles[1] = f.swizzles[2] = SWIZZLE_ZERO;
    f.swizzles[3] = SWIZZLE_RED;
    // One byte per texel at the default 4x4 size gives 16 bytes.
    const Bytes file = kmgFile(f, Images{1, 1, {16}});
    const TextureData t = load(file.data(), file.size());
    ASSERT_FALSE(t.empty());
    EXPECT_EQ(t.swizzles(), (Swizzles{SWIZZLE_ZERO, SWIZZLE_ZERO, SWIZZLE_ZERO, SWIZZLE_RED}));
}

TEST(HeaderDecoding, KtxRowsPaddedByTheStandardAreUnpadded)
{
    // RGB8 3x3: rows of 9 bytes padded to 12, as the KTX standard lays them out; level 1 is 1x1.
    KtxFields f = {};
    f.internalFormat = 0x8051;
    f.format = f.baseFormat = 0x1907;
    f.width = f.height = 3;
    f.mipLevels = 2;
    // The empty size list leaves the builder no images to write, so the levels with their padded
    // rows are appended by hand below.
    Bytes file = ktxFile(f, Images{1, 1, {}});
    // The size field in front of a level counts the padding: 3 rows of 12 bytes.
    put32(file, 36);
    for (int row = 0; row < 3; ++row) {
        // The texel bytes count from 0 to 26 across the rows, so once unpadded each byte must
        // equal its own index. The filler 0xEE is outside that range and would show up if any were
        // kept.
        for (int i = 0; i < 9; ++i)
            file.push_back(std::uint8_t(row * 9 + i));
        file.insert(file.end(), 3, 0xEE);
    }
    // Level 1 is a single texel of 3 bytes, padded to 4 like any other row.
    put32(file, 4);
    file.insert(file.end(), {50, 51, 52, 0xEE});
    const TextureData t = load(file.data(), file.size());
    ASSERT_FALSE(t.empty());
    // 3 rows of 9 bytes without padding. The check must stop the test on failure, since the loop
    // below reads 27 bytes.
    ASSERT_EQ(t.imageSize(0), 27u);
    for (std::uint8_t i = 0; i < 27; ++i)
        EXPECT_EQ(t.data(0, 0, 0)[i], i);
    // The last byte of the second level is right only if the reader moved past all the padding of
    // level 0.
    EXPECT_EQ(t.data(0, 0, 1)[2], 52);
}

TEST(HeaderDecoding, KtxCubeFaceSizeFromTheStandardIsAccepted)
{
    // The standard's imageSize of a plain cube map counts one face; ours counts all six.
    KtxFields f = {};
    f.width = f.height = 2;
    f.faces = 6;
    Bytes file = ktxFile(f, Images{1, 6, {16}});
    // The KTX header takes 64 bytes and no key/value data follows here, so the size of level 0
    // lies at offset 64. It now says 16, one face, while the 6 * 16 = 96 bytes of image data stay
    // in place, and all six faces must still be found.
    set32(file, 64, 16);
    const TextureData t = load(file.data(), file.size());
    ASSERT_FALSE(t.empty());
    EXPECT_TRUE(imagesTagged(t));
}
