/*
 * Tests the way from a texture to container bytes and back, and the way those bytes reach the
 * disk. Round trips feed each saver's output to the loader and compare textures, while the header
 * tests pin single 32-bit fields at fixed offsets, since a writer and loader that share a mistake
 * would still agree with each other. The file tests cover the choice of container by extension and
 * OutputFiles, where add() stages a file and commit() puts the staged ones in place.
 */
#include "ContainerBytes.h"

#include "texcontainer/Loader.h"
#include "texcontainer/OutputFiles.h"
#include "texcontainer/Writer.h"

#include <gtest/gtest.h>

#include <climits>

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace texcontainer;
using namespace tctest;

namespace {

// Shapes every container stores exactly (no rectangles, arrays of at least two layers).
const TextureShape kShapes[] = {
    {"2D RGBA8 full chain", TARGET_2D, FORMAT_RGBA8_UNORM_PACK8, {16, 8, 1}, 1, 1, 5},
    {"2D RGB8 odd rows", TARGET_2D, FORMAT_RGB8_UNORM_PACK8, {5, 3, 1}, 1, 1, 3},
    {"2D BGRA8", TARGET_2D, FORMAT_BGRA8_UNORM_PACK8, {4, 4, 1}, 1, 1, 3},
    {"2D BGR8", TARGET_2D, FORMAT_BGR8_UNORM_PACK8, {3, 2, 1}, 1, 1, 2},
    {"2D L8", TARGET_2D, FORMAT_L8_UNORM_PACK8, {3, 3, 1}, 1, 1, 2},
    {"2D LA8", TARGET_2D, FORMAT_LA8_UNORM_PACK8, {2, 2, 1}, 1, 1, 1},
    {"2D A16", TARGET_2D, FORMAT_A16_UNORM_PACK16, {2, 2, 1}, 1, 1, 1},
    {"2D R16F", TARGET_2D, FORMAT_R16_SFLOAT_PACK16, {3, 1, 1}, 1, 1, 2},
    {"2D RG11B10", TARGET_2D, FORMAT_RG11B10_UFLOAT_PACK32, {4, 4, 1}, 1, 1, 3},
    {"2D D24S8", TARGET_2D, FORMAT_D24_UNORM_S8_UINT_PACK32, {4, 2, 1}, 1, 1, 1},
    {"2D DXT5 chain", TARGET_2D, FORMAT_RGBA_DXT5_UNORM_BLOCK16, {8, 8, 1}, 1, 1, 4},
    {"2D DXT1 RGB", TARGET_2D, FORMAT_RGB_DXT1_UNORM_BLOCK8, {12, 4, 1}, 1, 1, 3},
    {"2D ASTC 6x5 sRGB", TARGET_2D, FORMAT_RGBA_ASTC_6X5_SRGB_BLOCK16, {13, 7, 1}, 1, 1, 2},
    {"2D ETC2", TARGET_2D, FORMAT_RGB_ETC2_SRGB_BLOCK8, {8, 4, 1}, 1, 1, 2},
    {"cube RGBA16F", TARGET_CUBE, FORMAT_RGBA16_SFLOAT_PACK16, {8, 8, 1}, 1, 6, 4},
    {"cube RGB8", TARGET_CUBE, FORMAT_RGB8_UNORM_PACK8, {3, 3, 1}, 1, 6, 2},
    {"cube BC6H", TARGET_CUBE, FORMAT_RGB_BP_UFLOAT_BLOCK16, {8, 8, 1}, 1, 6, 4},
    {"cube array RGBA8", TARGET_CUBE_ARRAY, FORMAT_RGBA8_UNORM_PACK8, {4, 4, 1}, 2, 6, 3},
    {"2D array BC7", TARGET_2D_ARRAY, FORMAT_RGBA_BP_UNORM_BLOCK16, {8, 8, 1}, 3, 1, 4},
    {"2D array R8", TARGET_2D_ARRAY, FORMAT_R8_UNORM_PACK8, {5, 3, 1}, 2, 1, 3},
    {"1D RGBA32F", TARGET_1D, FORMAT_RGBA32_SFLOAT_PACK32, {16, 1, 1}, 1, 1, 5},
    {"1D array RG8", TARGET_1D_ARRAY, FORMAT_RG8_UNORM_PACK8, {8, 1, 1}, 3, 1, 2},
    {"3D R8 chain", TARGET_3D, FORMAT_R8_UNORM_PACK8, {4, 4, 4}, 1, 1, 3},
    {"3D RGB16 depth 1", TARGET_3D, FORMAT_RGB16_UNORM_PACK16, {3, 2, 1}, 1, 1, 2},
    {"3D DXT1", TARGET_3D, FORMAT_RGBA_DXT1_UNORM_BLOCK8, {8, 8, 2}, 1, 1, 4},
    {"2D RGBA64 private DXGI", TARGET_2D, FORMAT_RGBA64_SFLOAT_PACK64, {2, 2, 1}, 1, 1, 2},
};

using Saver = std::vector<std::uint8_t> (*)(const TextureData &);

// Pairs a saver with the container the loader must recognise in its output. The loops below run
// over kWriters, so a new row there is tested with every shape and every format.
struct Writer {
    const char *name;
    Saver save;
    Container container;
};

const Writer kWriters[] = {
    {"KTX", saveKtx, Container::Ktx}, {"DDS", saveDds, Container::Dds}, {"KMG", saveKmg, Container::Kmg}};

} // namespace

TEST(Writer, EveryWriterRoundTripsEveryShape)
{
    std::uint32_t seed = 1;
    for (const TextureShape &shape : kShapes) {
        // The seed changes from shape to shape, and all writers get the same texture, so a failure
        // for one of them points at that container.
        const TextureData original = makeTexture(shape, seed++);
        ASSERT_FALSE(original.empty()) << shape.name;
        for (const Writer &writer : kWriters) {
            SCOPED_TRACE(std::string(writer.name) + " " + shape.name);
            const std::vector<std::uint8_t> file = writer.save(original);
            const LoadResult result = tryLoad(file.data(), file.size());
            // Stops the test at the first file that does not load, as the comparisons below would
            // only repeat that failure.
            ASSERT_FALSE(result.texture.empty()) << result.error;
            EXPECT_EQ(result.container, writer.container);
            // Target and format are compared by themselves first so that a failure names them; the
            // equality at the end covers the rest but says only that something differs.
            EXPECT_EQ(result.texture.target(), original.target()) << targetName(result.texture.target());
            EXPECT_EQ(result.texture.format(), original.format()) << formatName(result.texture.format());
            EXPECT_TRUE(result.texture == original);
        }
    }
}

// Rectangle targets are kept out of kShapes, so their round trip is tested here with KMG alone. No
// swizzle is passed in: the expected zero, zero, zero, red is the one that A8 brings with it.
TEST(Writer, KmgKeepsRectanglesAndSwizzles)
{
    TextureData rect(TARGET_RECT_ARRAY, FORMAT_A8_UNORM_PACK8, {3, 5, 1}, 2, 1, 1);
    fillPattern(rect, 9);
    const std::vector<std::uint8_t> file = saveKmg(rect);
    const TextureData loaded = load(file.data(), file.size());
    EXPECT_TRUE(loaded == rect);
    EXPECT_EQ(loaded.swizzles(), (Swizzles{SWIZZLE_ZERO, SWIZZLE_ZERO, SWIZZLE_ZERO, SWIZZLE_RED}));
}

TEST(Writer, EmptyTextureWritesNothing)
{
    const TextureData empty;
    EXPECT_TRUE(saveKtx(empty).empty());
    EXPECT_TRUE(saveDds(empty).empty());
    EXPECT_TRUE(saveKmg(empty).empty());
    // The extension is one that saveFile accepts, so the refusal comes from the empty texture.
    EXPECT_FALSE(saveFile(empty, "unused.ktx"));
}

TEST(Writer, KtxHeaderFields)
{
    const TextureData t(TARGET_2D, FORMAT_RGBA8_UNORM_PACK8, {5, 3, 1}, 1, 1, 3);
    const Bytes file = saveKtx(t);
    // The 13 words follow the 12-byte identifier, so word i sits at 12 + 4 * i and the last one
    // ends at byte 64. With no key and value data, the size of level 0 comes next.
    const std::uint32_t expected[] = {0x04030201, 0x1401, 4, 0x1908, 0x8058, 0x1908, 5, 3, 0, 0, 1, 3, 0};
    for (std::size_t i = 0; i < std::size(expected); ++i)
        EXPECT_EQ(get32(file, 12 + 4 * i), expected[i]) << "field " << i;
    EXPECT_EQ(get32(file, 64), 60u);
    // Each level is a 4-byte size followed by its texels: 5x3, 2x1 and 1x1 at 4 bytes each give
    // 60, 8 and 4, and the file has 64 + 64 + 12 + 8 = 148 bytes.
    EXPECT_EQ(file.size(), 64 + (4 + 60) + (4 + 8) + (4 + 4));

    const TextureData cube(TARGET_CUBE, FORMAT_RGB8_UNORM_PACK8, {3, 3, 1}, 1, 6, 2);
    const Bytes cubeFile = saveKtx(cube);
    EXPECT_EQ(get32(cubeFile, 52), 6u);
    // A 3x3 RGB8 face has 27 bytes and is counted as 28, and the one size field covers all six
    // faces: 6 * 28 = 168.
    EXPECT_EQ(get32(cubeFile, 64), 168u);

    // Block-compressed data has no GL type or format, so those words are 0. The array count is 2
    // here, while the plain 2D texture above stores 0.
    const TextureData dxt(TARGET_2D_ARRAY, FORMAT_RGBA_DXT5_UNORM_BLOCK16, {4, 4, 1}, 2, 1, 1);
    const Bytes dxtFile = saveKtx(dxt);
    EXPECT_EQ(get32(dxtFile, 16), 0u);       // glType
    EXPECT_EQ(get32(dxtFile, 20), 1u);       // glTypeSize
    EXPECT_EQ(get32(dxtFile, 28), 0x83F3u);  // glInternalFormat
    EXPECT_EQ(get32(dxtFile, 32), 0u);       // glBaseInternalFormat
    EXPECT_EQ(get32(dxtFile, 48), 2u);       // numberOfArrayElements
}

TEST(Writer, DdsHeaderFields)
{
    struct Field {
        // Counted from the start of the file, so the 4-byte magic is included and the header's own
        // size field is at 4.
        std::size_t offset;
        std::uint32_t value;
    };
    struct Case {
        const char *name;
        TextureShape shape;
        std::vector<Field> fields;
        // 128 is the magic plus the 124-byte header. The extended header that follows DX10 or GLI1
        // adds 20 bytes, which makes 148.
        std::size_t headerSize;
    };
    // Each row lists just the fields that its shape puts to the test. At offset 20, uncompressed
    // data stores the bytes of one row, 5 * 4 = 20, while the DXT5 row expects the whole chain, 64
    // + 16 + 16 + 16 = 112. Formats found in the old masks or codes keep the short header, and
    // arrays, volumes and the other formats here take the long one. The 1D array's flags lack the
    // height bit 0x2, which the 2D rows have.
    const Case cases[] = {
        {"RGBA8 2D", {"", TARGET_2D, FORMAT_RGBA8_UNORM_PACK8, {5, 3, 1}, 1, 1, 3},
            {{8, 0x2100F}, {20, 20}, {28, 3}, {80, 0x4}, {84, cc("DX10")}, {88, 32}, {92, 0xFF}, {96, 0xFF00},
                {100, 0xFF0000}, {104, 0xFF000000}, {108, 0x401000}, {112, 0}, {128, 28}, {132, 3}, {136, 0},
                {140, 1}},
            148},
        {"BGRA8 legacy masks", {"", TARGET_2D, FORMAT_BGRA8_UNORM_PACK8, {4, 4, 1}, 1, 1, 1},
            {{80, 0x42}, {84, 0}, {88, 32}, {92, 0xFF0000}, {96, 0xFF00}, {100, 0xFF}, {104, 0xFF000000}}, 128},
        {"DXT5 chain", {"", TARGET_2D, FORMAT_RGBA_DXT5_UNORM_BLOCK16, {8, 8, 1}, 1, 1, 4},
            {{8, 0xA1007}, {20, 112}, {80, 0x4}, {84, cc("DXT5")}, {88, 8}}, 128},
        {"R8 volume", {"", TARGET_3D, FORMAT_R8_UNORM_PACK8, {4, 4, 4}, 1, 1, 1},
            {{8, 0x82100F}, {24, 4}, {112, 0x200000}, {128, 61}, {132, 4}}, 148},
        {"RGBA16F cube", {"", TARGET_CUBE, FORMAT_RGBA16_SFLOAT_PACK16, {2, 2, 1}, 1, 6, 1},
            {{84, 113}, {112, 0xFE00}}, 128},
        {"RGB8 private DXGI", {"", TARGET_2D, FORMAT_RGB8_UNORM_PACK8, {2, 2, 1}, 1, 1, 1},
            {{84, cc("GLI1")}, {128, 24}}, 148},
        {"1D array without DDSD_HEIGHT", {"", TARGET_1D_ARRAY, FORMAT_RGBA_DXT1_UNORM_BLOCK8, {8, 1, 1}, 2, 1, 1},
            {{8, 0x0A1005}, {84, cc("DX10")}, {128, 71}, {132, 2}, {140, 2}}, 148},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const TextureData t = makeTexture(c.shape, 3);
        const Bytes file = saveDds(t);
        // The texels follow the header with nothing in between. The test stops here on a wrong
        // size, because the field offsets below are read from this buffer.
        ASSERT_EQ(file.size(), c.headerSize + t.size());
        EXPECT_EQ(get32(file, 4), 124u);
        for (const Field &f : c.fields)
            EXPECT_EQ(get32(file, f.offset), f.value) << "offset " << f.offset;
    }
}

TEST(Writer, KmgHeaderFields)
{
    const TextureData t(TARGET_2D, FORMAT_RGBA8_UNORM_PACK8, {5, 3, 1}, 1, 1, 3);
    const Bytes file = saveKmg(t);
    // Sixteen words after the 12-byte identifier end at byte 76. The three levels follow without
    // size fields or padding, 60 + 8 + 4 = 72 bytes, which gives the 148 checked below.
    const std::uint32_t expected[] = {0x04030201, 37, 2, 0, 1, 2, 3, 5, 3, 1, 1, 3, 1, 0, 0, 2};
    for (std::size_t i = 0; i < std::size(expected); ++i)
        EXPECT_EQ(get32(file, 12 + 4 * i), expected[i]) << "field " << i;
    EXPECT_EQ(file.size(), 148u);
    const TextureData bgra(TARGET_2D, FORMAT_BGRA8_UNORM_PACK8, {1, 1, 1}, 1, 1, 1);
    const Bytes bgraFile = saveKmg(bgra);
    // The swizzle is stored as four words from offset 24. RGBA8 above has 0, 1, 2, 3 there; BGRA8
    // swaps the first and third, so 2 stands at 24 and 0 at 32.
    EXPECT_EQ(get32(bgraFile, 24), 2u);
    EXPECT_EQ(get32(bgraFile, 32), 0u);
}

TEST(Writer, SaveFilePicksTheContainerByExtension)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const TextureData t = makeTexture(kShapes[0], 5);
    // The upper-case extension shows that the match ignores case.
    for (const char *name : {"a.ktx", "b.DDS", "c.kmg"}) {
        const std::string path = dir.filePath(name).toStdString();
        ASSERT_TRUE(saveFile(t, path)) << name;
        const LoadResult result = tryLoadFile(path);
        EXPECT_TRUE(result.texture == t) << name << ": " << result.error;
    }
    // The loop compares textures alone, which would also pass if b.DDS held another container.
    EXPECT_EQ(tryLoadFile(dir.filePath("b.DDS").toStdString()).container, Container::Dds);
    EXPECT_FALSE(saveFile(t, dir.filePath("d.png").toStdString()));
    // The missing folder is not created; the save fails instead.
    EXPECT_FALSE(saveFile(t, dir.filePath("missing/e.ktx").toStdString()));
}

// Nothing reaches a target before commit(), a refused target stops the batch, and a batch that is
// never committed leaves no file at all, not even its temporary ones.
TEST(Writer, OutputFilesAreAllOrNothing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Lists the folder anew on each call. Hidden files and subfolders are included, so a leftover
    // temporary shows up whatever its name.
    const auto entries = [&] { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::Dirs | QDir::NoDotAndDotDot); };
    const std::string a = dir.filePath("a.bin").toStdString(), b = dir.filePath("b.bin").toStdString();
    std::string error;
    {
        // The inner scope matters: leaving it destroys the batch without a commit, and that must
        // remove what add() had staged for a.bin.
        OutputFiles files;
        ASSERT_TRUE(files.add(a, "first", 5, error)) << error;
        EXPECT_FALSE(QFile::exists(QString::fromStdString(a)));
        // Both refusals happen in add(), before anything is committed, and each error text starts
        // with the path it is about.
        EXPECT_FALSE(files.add(dir.path().toStdString(), "x", 1, error));
        EXPECT_EQ(error, dir.path().toStdString() + ": it is a folder");
        EXPECT_FALSE(files.add(dir.filePath("missing/c.bin").toStdString(), "x", 1, error));
        EXPECT_EQ(error, dir.filePath("missing/c.bin").toStdString() + ": No such file or directory");
    }
    EXPECT_EQ(entries(), QStringList());

    OutputFiles files;
    ASSERT_TRUE(files.add(a, "first", 5, error));
    ASSERT_TRUE(files.add(b, "second", 6, error));
    ASSERT_TRUE(files.commit(error)) << error;
    // entryList sorts by name, so the order is fixed. An exact match also shows that the commit
    // left no temporary behind.
    EXPECT_EQ(entries(), (QStringList{"a.bin", "b.bin"}));
    QFile written(QString::fromStdString(b));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), QByteArray("second"));
    // targetProblem is static and can be asked without a batch. /dev/null exists and can be
    // written, but replacing a device with a regular file must be refused.
    EXPECT_EQ(OutputFiles::targetProblem("/dev/null"), "/dev/null: not a regular file");
}

// A written file has the mode a new file gets, 0666 less the umask, not the temporary file's
// owner-only 0600.
TEST(Writer, OutputFilesGetTheModeOfANewFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The expected modes are 0644 for 022, 0640 for 027 and 0666 for 0.
    for (const mode_t mask : {mode_t(022), mode_t(027), mode_t(0)}) {
        SCOPED_TRACE(mask);
        // The umask belongs to the whole process. It is put back before the first assertion on the
        // result, because a failing ASSERT returns at once and would leave the changed mask to
        // later tests.
        const mode_t previous = ::umask(mask);
        // Each mask gets its own file name, so no run meets a file that already has a mode from an
        // earlier one.
        const std::string target = dir.filePath(QString("m%1.bin").arg(mask)).toStdString();
        std::string error;
        const bool written = writeFileAtomically(target, "mode", 4, error);
        ::umask(previous);
        ASSERT_TRUE(written) << error;
        struct stat status {};
        ASSERT_EQ(::stat(target.c_str(), &status), 0);
        // st_mode also carries the file type, so 07777 keeps just the permission and special bits.
        EXPECT_EQ(status.st_mode & 07777, 0666 & ~mask);
    }
}

// A target whose name is as long as the file system allows is written: its temporary's name, a
// few characters longer, once made it fail with "File name too long".
TEST(Writer, OutputFilesTakeTheLongestName)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The four characters of ".bin" fill the name up to exactly NAME_MAX; where that is 255, 251
    // letters come first. All are ASCII, so characters and bytes count the same.
    const QString name = QString(NAME_MAX - 4, 'a') + ".bin";
    const std::string target = dir.filePath(name).toStdString();
    std::string error;
    OutputFiles files;
    ASSERT_TRUE(files.add(target, "long", 4, error)) << error;
    ASSERT_TRUE(files.commit(error)) << error;
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{name});
}

TEST(Writer, KtxOfEitherByteOrderLoadsTheSame)
{
    struct Case {
        Format format;
        // Bytes per element that ktxToBigEndian reverses, which depends on how the format is
        // packed: RGBA8 is 1 as separate bytes but 4 as a packed 32-bit word. With 1, as for DXT5
        // blocks, the texels stay as they are and only header and size words change.
        std::uint32_t unit;
    };
    const Case cases[] = {{FORMAT_RGBA8_UNORM_PACK8, 1}, {FORMAT_RGBA16_SFLOAT_PACK16, 2}, {FORMAT_RGB16_UNORM_PACK16, 2},
        {FORMAT_RGB9E5_UFLOAT_PACK32, 4}, {FORMAT_R32_SFLOAT_PACK32, 4}, {FORMAT_RGBA8_UNORM_PACK32, 4},
        {FORMAT_B5G6R5_UNORM_PACK16, 2}, {FORMAT_RG64_SFLOAT_PACK64, 8}, {FORMAT_RGBA_DXT5_UNORM_BLOCK16, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(formatName(c.format));
        TextureData t(TARGET_2D_ARRAY, c.format, {8, 4, 1}, 2, 1, 3);
        fillPattern(t, 11);
        const Bytes little = saveKtx(t);
        const Bytes big = ktxToBigEndian(little, c.unit);
        // Guards the test itself: if the conversion did nothing, the same file would be loaded
        // twice and the big-endian path would go untested.
        ASSERT_NE(little, big);
        const TextureData fromLittle = load(little.data(), little.size());
        const TextureData fromBig = load(big.data(), big.size());
        EXPECT_TRUE(fromLittle == t);
        EXPECT_TRUE(fromBig == t);
    }
}

TEST(Writer, EveryFormatSurvivesEveryWriter)
{
    // Walks the numeric range with both ends included, so a format added between FORMAT_FIRST and
    // FORMAT_LAST is covered without a change here.
    for (std::int32_t value = FORMAT_FIRST; value <= FORMAT_LAST; ++value) {
        const Format format = Format(value);
        const Extent block = blockExtent(format);
        // Twice the block width leaves room for a second level even when the block is 1x1, where
        // the levels are 2x1 and 1x1. For ASTC 12x10 they are 24x10 and 12x5, two blocks and then
        // one that is partly filled. The format's value doubles as the seed.
        const TextureData t = makeTexture({"", TARGET_2D, format, {block.x * 2, block.y, 1}, 1, 1, 2}, value);
        for (const Writer &writer : kWriters) {
            const std::vector<std::uint8_t> file = writer.save(t);
            const LoadResult result = tryLoad(file.data(), file.size());
            // An EXPECT lets the loop go on, so one run reports each format and writer pair that
            // fails.
            EXPECT_TRUE(result.texture == t) << writer.name << " " << formatName(format) << ": " << result.error
                                             << " read as " << formatName(result.texture.format());
        }
    }
}
