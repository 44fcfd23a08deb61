// Files the loader must refuse without reading outside the buffer or allocating from the header.
#include "ContainerBytes.h"

#include "texcontainer/Loader.h"
#include "texcontainer/Writer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

using namespace texcontainer;
using namespace tctest;

namespace {

// Checks both halves of a refusal: no texture comes back, and the error contains reasonPart.
// Matching the reason keeps a case from passing because some other check refused the file first.
void expectRefused(const Bytes &file, const std::string &reasonPart, const char *what)
{
    const LoadResult result = tryLoad(file.data(), file.size());
    EXPECT_TRUE(result.texture.empty()) << what;
    EXPECT_NE(result.error.find(reasonPart), std::string::npos) << what << ": got \"" << result.error << '"';
}

} // namespace

TEST(BadInput, EveryTruncationIsRefused)
{
    // The 5 x 3 RGB8 levels hold 45, 6 and 3 bytes, none a multiple of four, so cuts also fall
    // around any padding. The other two shapes add faces, layers and block compression.
    const TextureData textures[] = {
        makeTexture({"rgb8", TARGET_2D, FORMAT_RGB8_UNORM_PACK8, {5, 3, 1}, 1, 1, 3}, 7),
        makeTexture({"dxt1 cube", TARGET_CUBE, FORMAT_RGBA_DXT1_UNORM_BLOCK8, {8, 8, 1}, 1, 6, 2}, 7),
        makeTexture({"rgba16f array", TARGET_2D_ARRAY, FORMAT_RGBA16_SFLOAT_PACK16, {2, 2, 1}, 2, 1, 2}, 7),
    };
    for (const TextureData &t : textures) {
        for (const Bytes &file : {saveDds(t), saveKtx(t), saveKmg(t)}) {
            // The whole file has to load first; otherwise the refusals of its prefixes would prove
            // nothing.
            ASSERT_FALSE(load(file.data(), file.size()).empty());
            // Every header boundary and every byte inside the data.
            for (std::size_t size = 0; size < file.size(); ++size) {
                // The prefix gets an allocation of its own, so a read past the cut leaves the
                // buffer instead of quietly finding the rest of the file.
                const Bytes prefix(file.begin(), file.begin() + std::ptrdiff_t(size));
                const LoadResult result = tryLoad(prefix.data(), prefix.size());
                EXPECT_TRUE(result.texture.empty()) << formatName(t.format()) << " cut at " << size;
                EXPECT_FALSE(result.error.empty());
            }
        }
    }
}

TEST(BadInput, TruncationReasonsNameThePart)
{
    const TextureData t = makeTexture({"rgba8", TARGET_2D, FORMAT_RGBA8_UNORM_PACK8, {4, 4, 1}, 1, 1, 1}, 7);
    const Bytes dds = saveDds(t), ktx = saveKtx(t), kmg = saveKmg(t);
    // A DDS header ends at byte 128 (4 of magic and 124 of fields) and its extension at 148, so
    // 100 cuts the first and 140 the second.
    expectRefused(Bytes(dds.begin(), dds.begin() + 100), "truncated DDS header", "dds header");
    expectRefused(Bytes(dds.begin(), dds.begin() + 140), "truncated DDS extended header", "dds extension");
    expectRefused(Bytes(dds.begin(), dds.end() - 1), "truncated texel data", "dds data");
    // The KTX header is 64 bytes long, so 63 is one short, and 66 leaves only two of the four
    // imageSize bytes.
    expectRefused(Bytes(ktx.begin(), ktx.begin() + 63), "truncated KTX header", "ktx header");
    expectRefused(Bytes(ktx.begin(), ktx.begin() + 66), "truncated", "ktx imageSize");
    // The KMG header is 76 bytes long: 12 of identifier, the byte order marker and 15 words.
    expectRefused(Bytes(kmg.begin(), kmg.begin() + 75), "truncated KMG header", "kmg header");
    Bytes kv = ktx;
    // Offset 60 holds the key/value size. Added to the 64 header bytes in 32 bits, 0xFFFFFFF0
    // would wrap to 48 and point back inside the file.
    set32(kv, 60, 0xFFFFFFF0);
    expectRefused(kv, "key/value", "ktx key/value size");
    // 1 MiB claimed where the 64 bytes of a 4 x 4 RGBA8 image follow.
    Bytes claim = ktx;
    // With no key/value data, the imageSize of level 0 directly follows the header at offset 64.
    set32(claim, 64, 1u << 20);
    expectRefused(claim, "KTX imageSize 1048576 of level 0 does not match its format and extent", "ktx imageSize");
}

TEST(BadInput, SizesOverflowing32BitsAreRefused)
{
    // 65536 x 65536 RGBA8 is 2^34 bytes: in 32-bit arithmetic that wraps to 0 and would "fit".
    KtxFields k;
    k.width = k.height = 65536;
    Bytes ktx = ktxFile(k, Images{1, 1, {16}});
    expectRefused(ktx, "truncated", "ktx 2^34 bytes");

    DdsFields d;
    d.fourCc = cc("DX10");
    d.extended = true;
    d.dxgi = 28;
    d.width = d.height = 65536;
    expectRefused(ddsFile(d, Images{1, 1, {16}}), "truncated", "dds 2^34 bytes");

    KmgFields m;
    // One layer is already 65536 x 16384 x 4 = 2^32 bytes, and four layers make 2^34, so the layer
    // count takes part in the product too.
    m.width = 65536;
    m.height = 16384;
    m.layers = 4;
    m.target = TARGET_2D_ARRAY;
    expectRefused(kmgFile(m, Images{1, 1, {16}}), "truncated", "kmg 2^34 bytes");
}

TEST(BadInput, SizesOverflowing64BitsAreRefused)
{
    // 16 bytes per texel times nearly 2^96 texels is about 2^100. A 64-bit product would wrap as
    // well, so the loader has to notice the overflow itself instead of comparing a wrapped size
    // with the file's.
    KtxFields k;
    k.internalFormat = 0x8814; // RGBA32F
    k.type = 0x1406;
    k.width = k.height = k.depth = 0xFFFFFFFF;
    expectRefused(ktxFile(k, Images{1, 1, {16}}), "overflows", "ktx 3D");

    KtxFields arrays;
    arrays.width = arrays.height = 0xFFFFFFFF;
    arrays.arrayElements = 0xFFFFFFFF;
    expectRefused(ktxFile(arrays, Images{1, 1, {16}}), "overflows", "ktx array");

    DdsFields d;
    d.fourCc = cc("DX10");
    d.extended = true;
    d.dxgi = 2; // RGBA32F
    d.width = d.height = d.depth = 0xFFFFFFFF;
    // Flags, caps2 and dimension all mark the file as a volume, so that the depth counts towards
    // its size.
    d.flags |= 0x800000;
    d.caps2 = 0x200000;
    d.dimension = 4;
    expectRefused(ddsFile(d, Images{1, 1, {16}}), "overflows", "dds 3D");

    // The texel size of 32 bytes, six faces and nearly 2^32 layers bring this one to more than
    // 2^103 bytes.
    KmgFields m;
    m.format = FORMAT_RGBA64_SFLOAT_PACK64;
    m.target = TARGET_CUBE_ARRAY;
    m.width = m.height = 0xFFFFFFFF;
    m.faces = 6;
    m.layers = 0xFFFFFFFF;
    expectRefused(kmgFile(m, Images{1, 1, {16}}), "overflows", "kmg cube array");
}

TEST(BadInput, CubeMapsNeedSixSquareFaces)
{
    DdsFields d;
    d.fourCc = cc("DXT1");
    // Bit 0x200 marks a cube map and 0x400 to 0x8000 stand for one face each; leaving out 0x8000
    // gives five faces.
    d.caps2 = 0x200 | 0x400 | 0x800 | 0x1000 | 0x2000 | 0x4000; // -Z missing
    expectRefused(ddsFile(d, Images{1, 5, {8}}), "5 of its six faces", "dds cube missing -Z");
    d.caps2 = 0x200;
    expectRefused(ddsFile(d, Images{1, 1, {8}}), "0 of its six faces", "dds cube without faces");
    // 0xFE00 is the cube bit with all six face bits, which leaves the 8 x 4 extent as the only
    // fault.
    d.caps2 = 0xFE00;
    d.width = 8;
    expectRefused(ddsFile(d, Images{1, 6, {16}}), "not square", "dds cube 8x4");

    KtxFields k;
    k.width = 4;
    k.height = 2;
    k.faces = 6;
    expectRefused(ktxFile(k, Images{1, 6, {32}}), "not square", "ktx cube 4x2");
    // The height goes back to 4 so that the face count alone is wrong.
    k.height = 4;
    k.faces = 2;
    expectRefused(ktxFile(k, Images{1, 2, {64}}), "six faces", "ktx two faces");

    KmgFields m;
    m.target = TARGET_CUBE;
    m.faces = 5;
    expectRefused(kmgFile(m, Images{1, 5, {64}}), "six faces", "kmg five faces");
}

TEST(BadInput, UnknownFormatsAreRefused)
{
    DdsFields d;
    d.fourCc = cc("DX10");
    d.extended = true;
    // The list runs from zero to the largest 32-bit number, which would land far outside a table
    // indexed without a range check.
    for (std::uint32_t dxgi : {0u, 27u, 65u, 133u, 190u, 0xFFFFFFFFu}) {
        d.dxgi = dxgi;
        expectRefused(ddsFile(d, Images{1, 1, {64}}), "unknown DXGI format " + std::to_string(dxgi), "dxgi");
    }
    // The FourCC chooses the numbering in which the dxgi field is read, and the error names that
    // numbering.
    d.fourCc = cc("GLI1");
    d.dxgi = 113;
    expectRefused(ddsFile(d, Images{1, 1, {64}}), "unknown GLI1 format 113", "gli1");
    d.dxgi = 0;
    expectRefused(ddsFile(d, Images{1, 1, {64}}), "unknown GLI1 format 0", "gli1 0");

    DdsFields legacy;
    legacy.fourCc = cc("DXT2");
    expectRefused(ddsFile(legacy, Images{1, 1, {16}}), "unknown DDS FourCC 'DXT2'", "DXT2");
    // A code that is not four letters is reported as a number, unlike 'DXT2' above.
    legacy.fourCc = 22; // X8R8G8B8 by number
    expectRefused(ddsFile(legacy, Images{1, 1, {64}}), "unknown DDS FourCC 22", "D3DFMT 22");

    DdsFields masks;
    masks.pfFlags = 0x40;
    masks.bitCount = 32;
    masks.masks[0] = 0xFF, masks.masks[1] = 0xFF00, masks.masks[2] = 0xFF0000; // X8B8G8R8
    expectRefused(ddsFile(masks, Images{1, 1, {64}}), "unknown DDS pixel layout", "X8B8G8R8");
    // The masks stay as they were; a 64-bit texel is turned down with a message of its own. The
    // image grows to 16 texels x 8 bytes = 128.
    masks.bitCount = 64;
    masks.pfFlags = 0x40;
    expectRefused(ddsFile(masks, Images{1, 1, {128}}), "no known layout", "64-bit masks");

    KtxFields k;
    k.format = 0x1907; // GL_RGB with an RGBA internal format
    expectRefused(ktxFile(k, Images{1, 1, {64}}), "unknown GL format: internal 0x8058, format 0x1907, type 0x1401",
        "ktx triple");
    // Starting again from the defaults undoes the previous fault, so each case tests just one.
    k = KtxFields();
    k.internalFormat = 0x83F1;
    k.format = 0x1908; // compressed formats need format and type 0
    expectRefused(ktxFile(k, Images{1, 1, {8}}), "unknown GL format", "ktx compressed with format");

    KmgFields m;
    // 210 is one past the last format, and 0x80000000 turns negative when read as a signed 32-bit
    // number, so a check of the upper bound alone would let it through.
    for (std::uint32_t format : {0u, 210u, 0x80000000u}) {
        m.format = format;
        expectRefused(kmgFile(m, Images{1, 1, {64}}), "unknown KMG format", "kmg format");
    }
    m = KmgFields();
    // One past TARGET_CUBE_ARRAY, the last target.
    m.target = 9;
    expectRefused(kmgFile(m, Images{1, 1, {64}}), "unknown KMG target 9", "kmg target");
    m = KmgFields();
    // One past SWIZZLE_ONE, placed in the third channel so that a check of the first one alone is
    // not enough.
    m.swizzles[2] = 6;
    expectRefused(kmgFile(m, Images{1, 1, {64}}), "invalid KMG swizzle 6", "kmg swizzle");
}

TEST(BadInput, InconsistentHeadersAreRefused)
{
    DdsFields d;
    d.fourCc = cc("DXT1");
    // Four images are supplied, so the file is long enough and only the level count can be at
    // fault.
    d.mipMapCount = 4; // 4x4 has three levels
    expectRefused(ddsFile(d, Images{1, 1, {8, 8, 8, 8}}), "more mipmap levels", "dds mips");
    d.mipMapCount = 1;
    d.width = 0;
    expectRefused(ddsFile(d, Images{1, 1, {8}}), "zero extent", "dds width 0");
    d.width = 4;
    // The default depth is 0 too; it becomes a fault once caps2 declares a volume.
    d.caps2 = 0x200000;
    d.depth = 0;
    expectRefused(ddsFile(d, Images{1, 1, {8}}), "zero extent", "dds volume depth 0");

    KtxFields k;
    // Even the largest 32-bit extent has only 32 levels, and shifting a 32-bit extent by level
    // index 32 would be undefined.
    k.mipLevels = 33;
    expectRefused(ktxFile(k, Images{1, 1, {64}}), "more mipmap levels", "ktx mips");
    k = KtxFields();
    k.width = 0;
    expectRefused(ktxFile(k, Images{1, 1, {}}), "zero extent", "ktx width 0");
    k = KtxFields();
    k.height = 0;
    k.depth = 2; // a 1D texture with depth
    expectRefused(ktxFile(k, Images{1, 1, {32}}), "1D", "ktx 1D with depth");
    Bytes swapped = ktxFile(KtxFields(), Images{1, 1, {64}});
    // Offset 12 holds the byte order marker; this value is neither 0x04030201 nor its reverse.
    set32(swapped, 12, 0x12345678);
    expectRefused(swapped, "endianness", "ktx endianness");

    KmgFields m;
    // Two levels have the indices 0 and 1, so a maximum of 2 is one too high.
    m.levels = 2;
    m.baseLevel = 1;
    m.maxLevel = 2;
    expectRefused(kmgFile(m, Images{1, 1, {64, 16}}), "level range", "kmg max level");
    // Both indices exist here, but their order is wrong.
    m.baseLevel = 1;
    m.maxLevel = 0;
    expectRefused(kmgFile(m, Images{1, 1, {64, 16}}), "level range", "kmg base above max");
    m = KmgFields();
    m.layers = 2; // layers on a 2D target
    expectRefused(kmgFile(m, Images{2, 1, {64}}), "not an array", "kmg 2D layers");
    Bytes be = kmgFile(KmgFields(), Images{1, 1, {64}});
    // The marker alone is reversed. KTX files may be big-endian, as ktxFile can write them, while
    // a KMG file with this marker is refused.
    set32(be, 12, 0x01020304);
    expectRefused(be, "byte order", "kmg big-endian");
}

TEST(BadInput, UnrecognisedBytesAreNoContainer)
{
    // Differs from the identifier ktxFile writes only in bytes 5 and 6, so a comparison of the
    // first few bytes would take it for KTX 1.
    const Bytes ktx2 = {0xAB, 0x4B, 0x54, 0x58, 0x20, 0x32, 0x30, 0xBB, 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 0};
    const LoadResult result = tryLoad(ktx2.data(), ktx2.size());
    EXPECT_TRUE(result.texture.empty());
    EXPECT_EQ(result.container, Container::None);
    EXPECT_EQ(result.error, "not a DDS, KMG or KTX 1 file");
    // With a size of 0 the null pointer must not be read.
    EXPECT_EQ(tryLoad(nullptr, 0).error, "empty file");
    EXPECT_TRUE(load("DDS", 3).empty());
    EXPECT_EQ(detectContainer("DDS ", 4), Container::Dds);
    EXPECT_EQ(tryLoadFile("/nonexistent/texture.ktx").error, "cannot open file");
    // A directory opens as a stream but has no length to read.
    EXPECT_EQ(tryLoadFile("/").error, "not a regular file");
}

// A file longer than the header read first: loaded whole when good, refused from its header when
// the header is, and refused with the whole file's sizes when only its data is short.
TEST(BadInput, LongFilesAreJudgedByTheirHeaderFirst)
{
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "texcontainer-header-first";
    std::filesystem::create_directories(dir);
    const auto write = [&](const char *name, const Bytes &bytes) {
        const std::string path = (dir / name).string();
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before its path is handed to the loader.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
        return path;
    };
    // 256 x 256 RGBA8: 256 KiB of texels, four times the header read.
    const TextureData t = makeTexture({"rgba8", TARGET_2D, FORMAT_RGBA8_UNORM_PACK8, {256, 256, 1}, 1, 1, 1}, 7);
    const Bytes ktx = saveKtx(t);
    const LoadResult good = tryLoadFile(write("good.ktx", ktx));
    EXPECT_TRUE(good.error.empty()) << good.error;
    EXPECT_TRUE(good.texture == t);

    // The fault sits in the first 16 bytes, so the header read is enough to refuse the file.
    Bytes badHeader = ktx;
    set32(badHeader, 12, 0x12345678);
    EXPECT_EQ(tryLoadFile(write("bad.ktx", badHeader)).error, "invalid KTX endianness field 0x12345678");

    // The header is intact and only the last texel byte is gone, so the verdict depends on the
    // length of the whole file.
    const Bytes cut(ktx.begin(), ktx.end() - 1);
    EXPECT_EQ(tryLoadFile(write("cut.ktx", cut)).error, "truncated KTX data in level 0");
    std::filesystem::remove_all(dir);
}
