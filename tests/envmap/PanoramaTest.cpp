// Panoramas into cube maps: files written by the readers' own libraries, converted, and the cube
// read back texel by texel.
#include "PanoramaFiles.h"

#include "envmap/CubeMapLayout.h"
#include "envmap/EnvironmentImport.h"
#include "envmap/HalfFloat.h"
#include "envmap/HdrCubeMap.h"
#include "envmap/Panorama.h"
#include "texcontainer/KtxWriter.h"
#include "texcontainer/Writer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <glm/geometric.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>

namespace {

using namespace texcontainer;
using vantorel::test::PanoramaFile;

glm::vec3 halfTexel(const TextureData &cube, int face, int level, int x, int y)
{
    const auto n = std::size_t(cube.extent(std::uint32_t(level)).x);
    std::uint16_t h[4];
    std::memcpy(h, cube.data(0, std::uint32_t(face), std::uint32_t(level)) + (std::size_t(y) * n + std::size_t(x)) * 8, 8);
    return {envmap::halfToFloat(h[0]), envmap::halfToFloat(h[1]), envmap::halfToFloat(h[2])};
}

glm::dvec3 texelDirection(int size, int face, int x, int y)
{
    return glm::normalize(glm::dvec3(envmap::cubeFaceDirection(face, (2.0f * float(x) + 1.0f) / float(size) - 1.0f,
                                                               (2.0f * float(y) + 1.0f) / float(size) - 1.0f)));
}

int majorFace(glm::dvec3 d)
{
    const glm::dvec3 a = glm::abs(d);
    if (a.x >= a.y && a.x >= a.z)
        return d.x >= 0 ? 0 : 1;
    if (a.y >= a.z)
        return d.y >= 0 ? 2 : 3;
    return d.z >= 0 ? 4 : 5;
}

envmap::Panorama makePanorama(int width, int height, const std::function<glm::vec3(glm::dvec3, int, int)> &value)
{
    envmap::Panorama p{width, height};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const glm::vec3 v = value(glm::dvec3(p.direction(x, y)), x, y);
            std::memcpy(p.pixel(x, y), &v, sizeof v);
        }
    return p;
}

class PanoramaConversion : public ::testing::Test {
protected:
    std::string write(const envmap::Panorama &p, PanoramaFile kind)
    {
        const std::string path = dir.filePath(vantorel::test::panoramaFileName(kind)).toStdString();
        EXPECT_TRUE(vantorel::test::writePanorama(p, path, kind)) << path;
        return path;
    }

    TextureData convert(const std::string &path, int size)
    {
        Result<TextureData> cube = envmap::importEnvironment(path, {size, FORMAT_RGBA16_SFLOAT_PACK16});
        EXPECT_TRUE(cube) << cube.error();
        return cube ? std::move(*cube) : TextureData();
    }

    QTemporaryDir dir;
};

TEST_F(PanoramaConversion, ConstantPanoramaGivesConstantCubeAtEveryLevel)
{
    // 0.75, 0.5, 0.25 are exact in RGBE and in half floats.
    const glm::vec3 colour(0.75f, 0.5f, 0.25f);
    const struct {
        PanoramaFile kind;
        int width, height;
        glm::vec3 value; // what the cube holds
        float tolerance = 1e-3f;
    } cases[] = {
        {PanoramaFile::Radiance, 64, 32, colour}, // run-length scan lines
        {PanoramaFile::Radiance, 6, 3, colour}, // flat scan lines
        {PanoramaFile::ExrHalf, 64, 32, colour},
        {PanoramaFile::ExrFloat, 40, 20, colour},
        {PanoramaFile::ExrTiledHalf, 48, 24, colour},
        {PanoramaFile::ExrTiledFloat, 100, 50, colour},
        {PanoramaFile::ExrLuminance, 64, 32, glm::vec3(colour.g)}, // grey: Y in every colour
        // Luminance-chroma once came out grey, its chroma dropped.
        {PanoramaFile::ExrLuminanceChroma, 64, 32, colour, 4e-3f}, // luminance and chroma in half floats
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(vantorel::test::panoramaFileName(c.kind)) + " " + std::to_string(c.width));
        const glm::vec3 value = c.value;
        const TextureData cube =
            convert(write(makePanorama(c.width, c.height, [&](glm::dvec3, int, int) { return colour; }), c.kind), 16);
        ASSERT_EQ(cube.levels(), 5u);
        ASSERT_EQ(cube.faces(), 6u);
        for (int level = 0; level < 5; ++level)
            for (int face = 0; face < 6; ++face)
                for (int y = 0; y < (16 >> level); ++y)
                    for (int x = 0; x < (16 >> level); ++x) {
                        const glm::vec3 t = halfTexel(cube, face, level, x, y);
                        ASSERT_NEAR(t.r, value.r, c.tolerance) << face << " " << level << " " << x << " " << y;
                        ASSERT_NEAR(t.g, value.g, c.tolerance);
                        ASSERT_NEAR(t.b, value.b, c.tolerance);
                    }
    }
}

TEST_F(PanoramaConversion, OneBrightPixelKeepsItsEnergyAndLandsOnItsAxis)
{
    // Panorama pixels larger than the cube's texels, about as large, and eight times smaller.
    const struct {
        int width, size;
    } shapes[] = {{16, 64}, {64, 32}, {512, 16}};
    for (const auto &shape : shapes) {
        const int width = shape.width, height = width / 2, size = shape.size;
        // The pixel nearest each axis: +X a quarter right of the centre, -Z the centre, +Z the
        // edge, +Y the top row, -Y the bottom row.
        const struct {
            const char *axis;
            int x, y, face;
        } cases[] = {
            {"+X", 3 * width / 4, height / 2 - 1, 0}, {"-X", width / 4, height / 2, 1},
            {"+Y", width / 3, 0, 2},                  {"-Y", width / 2 + 1, height - 1, 3},
            {"+Z", 0, height / 2, 4},                 {"-Z", width / 2, height / 2 - 1, 5},
        };
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(c.axis) + " panorama " + std::to_string(width) + " cube " + std::to_string(size));
            const envmap::Panorama p = makePanorama(width, height, [&](glm::dvec3, int x, int y) {
                return x == c.x && y == c.y ? glm::vec3(1000.0f) : glm::vec3(0.0f);
            });
            const TextureData cube = convert(write(p, PanoramaFile::ExrFloat), size);
            double energy = 0.0;
            glm::dvec3 centroid(0.0);
            for (int face = 0; face < 6; ++face)
                for (int y = 0; y < size; ++y)
                    for (int x = 0; x < size; ++x) {
                        const double e = halfTexel(cube, face, 0, x, y).r * double(envmap::cubeTexelSolidAngle(size, x, y));
                        energy += e;
                        centroid += e * texelDirection(size, face, x, y);
                    }
            const double expected = 1000.0 * p.solidAngle(c.y);
            EXPECT_NEAR(energy, expected, 0.005 * expected);
            const glm::dvec3 pixel(p.direction(c.x, c.y));
            EXPECT_EQ(majorFace(pixel), c.face);
            EXPECT_EQ(majorFace(centroid), c.face);
            // Within a pixel or a texel, whichever is larger, of the pixel's centre (the pole pixels
            // are wedges whose centroid lies nearer the pole than their centre).
            EXPECT_GT(glm::dot(glm::normalize(centroid), pixel), std::cos(std::max(3.14159265 / height, 2.0 / size)));
        }
    }
}

TEST_F(PanoramaConversion, DetailFinerThanATexelAveragesInsteadOfAliasing)
{
    // One-pixel stripes of 0 and 1, 32 and more to a texel: each texel holds their mean where a
    // point sample would give 0 or 1.
    const struct {
        const char *stripes;
        bool columns;
    } cases[] = {{"columns", true}, {"rows", false}};
    constexpr int kSize = 16;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stripes);
        const envmap::Panorama p = makePanorama(
            1024, 512, [&](glm::dvec3, int x, int y) { return glm::vec3(float(((c.columns ? x : y) & 1))); });
        const TextureData cube = convert(write(p, PanoramaFile::ExrHalf), kSize);
        for (int face = 0; face < 6; ++face)
            for (int y = 0; y < kSize; ++y)
                for (int x = 0; x < kSize; ++x)
                    ASSERT_NEAR(halfTexel(cube, face, 0, x, y).r, 0.5f, 0.03f) << face << " " << x << " " << y;
    }
}

TEST_F(PanoramaConversion, GradientInYGivesYOnTheCube)
{
    constexpr int kSize = 32;
    const envmap::Panorama p =
        makePanorama(256, 128, [](glm::dvec3 d, int, int) { return glm::vec3(float(1.0 + d.y), 1.0f, float(1.0 - d.y)); });
    for (PanoramaFile kind : {PanoramaFile::ExrFloat, PanoramaFile::Radiance}) {
        SCOPED_TRACE(vantorel::test::panoramaFileName(kind));
        const TextureData cube = convert(write(p, kind), kSize);
        // RGBE keeps 8 bits of mantissa: within 1/128 of 2.
        const float tolerance = kind == PanoramaFile::Radiance ? 0.02f : 4e-3f;
        for (int face = 0; face < 6; ++face)
            for (int y = 0; y < kSize; ++y)
                for (int x = 0; x < kSize; ++x) {
                    const double dy = texelDirection(kSize, face, x, y).y;
                    const glm::vec3 t = halfTexel(cube, face, 0, x, y);
                    ASSERT_NEAR(t.r, 1.0 + dy, tolerance) << face << " " << x << " " << y;
                    ASSERT_NEAR(t.b, 1.0 - dy, tolerance) << face << " " << x << " " << y;
                }
    }
}

TEST_F(PanoramaConversion, TruncatedOrCorruptFilesAreRefusedWithAReason)
{
    const envmap::Panorama p = makePanorama(64, 32, [](glm::dvec3 d, int, int) { return glm::vec3(float(1.0 + d.y)); });
    for (PanoramaFile kind : {PanoramaFile::Radiance, PanoramaFile::ExrHalf, PanoramaFile::ExrTiledFloat}) {
        const std::string path = write(p, kind);
        std::ifstream in(path, std::ios::binary);
        const std::vector<char> whole{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        ASSERT_GT(whole.size(), 400u);
        std::vector<std::vector<char>> damaged;
        // Cut at every length: in the header, in every scan line or tile (a run-length count read
        // past the end once made the decoder spin).
        for (std::size_t cut = 0; cut < whole.size(); ++cut)
            damaged.emplace_back(whole.begin(), whole.begin() + std::ptrdiff_t(cut));
        std::vector<char> scrambled = whole; // header intact, the rest noise
        for (std::size_t i = 120; i < scrambled.size(); ++i)
            scrambled[i] = char((i * 2654435761u) >> 13);
        damaged.push_back(scrambled);
        for (std::size_t k = 0; k < damaged.size(); ++k) {
            SCOPED_TRACE(std::string(vantorel::test::panoramaFileName(kind)) + " case " + std::to_string(k));
            const Result<envmap::Panorama> decoded = envmap::Panorama::decode(damaged[k].data(), damaged[k].size());
            ASSERT_FALSE(decoded);
            ASSERT_FALSE(decoded.error().empty());
        }
        // And through the file importer, named as a panorama whatever its bytes.
        const std::string bad = dir.filePath(QString("bad_") + vantorel::test::panoramaFileName(kind)).toStdString();
        std::ofstream(bad, std::ios::binary).write(whole.data(), std::streamsize(whole.size() / 2));
        const Result<TextureData> imported = envmap::importEnvironment(bad, {8, FORMAT_RGBA16_SFLOAT_PACK16});
        EXPECT_FALSE(imported);
        EXPECT_EQ(imported.error().rfind(bad + ": ", 0), 0u) << imported.error();
    }
}

// A conversion costs what the cube it makes costs, whatever the panorama's shape: each shape holds
// about the pixels of the 2:1 row, and either converts within a small multiple of its time or is
// refused, naming the widths read (a 1 x 65536 file once took 108 s, the same pixels as 362 x 181
// 0.1 s). Times are medians of runs alternated in this process, compared as ratios.
TEST_F(PanoramaConversion, EveryShapeCostsAboutWhatA2To1PanoramaCosts)
{
    // 180 x 90 pixels are larger than the 256² cube's texels; the same pixels as 1 x 16200 are a
    // hundred times finer across rows, and cost some 200 times as much to resample.
    constexpr int kPixels = 180 * 90;
    const struct {
        int width, height;
        bool read;
    } shapes[] = {{180, 90, true}, {127, 127, true}, {254, 64, true}, {1018, 16, false}, {16, 1018, false},
                  {1, kPixels, false}, {kPixels, 1, false}};
    std::vector<std::string> paths;
    for (const auto &shape : shapes) {
        const std::string written = write(
            makePanorama(shape.width, shape.height, [](glm::dvec3 d, int, int) { return glm::vec3(float(1.0 + d.y)); }),
            PanoramaFile::Radiance);
        paths.push_back(dir.filePath(QString("shape%1.hdr").arg(paths.size())).toStdString());
        ASSERT_EQ(std::rename(written.c_str(), paths.back().c_str()), 0);
    }
    std::vector<std::vector<double>> times(std::size(shapes));
    for (int round = 0; round < 5; ++round)
        for (std::size_t i = 0; i < std::size(shapes); ++i) {
            const auto start = std::chrono::steady_clock::now();
            const Result<TextureData> cube = envmap::importEnvironment(paths[i], {256, FORMAT_RGBA16_SFLOAT_PACK16});
            times[i].push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
            if (round > 0)
                continue;
            SCOPED_TRACE(std::to_string(shapes[i].width) + " x " + std::to_string(shapes[i].height));
            EXPECT_EQ(bool(cube), shapes[i].read) << cube.error();
            if (!shapes[i].read) {
                EXPECT_EQ(cube.error(),
                          paths[i] + ": panorama of " + std::to_string(shapes[i].width) + " x "
                              + std::to_string(shapes[i].height)
                              + " pixels is not read: its width must be 1 to 4 times its height (an "
                                "equirectangular panorama's is 2)");
            }
        }
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    for (std::size_t i = 0; i < std::size(shapes); ++i) {
        const double ratio = median(times[i]) / median(times[0]);
        std::printf("%d x %d: %.3f ms, %.2f of 2:1\n", shapes[i].width, shapes[i].height, 1e3 * median(times[i]), ratio);
        EXPECT_LT(ratio, 4.0) << shapes[i].width << " x " << shapes[i].height;
    }
}

// A file named as a panorama is judged by its first bytes before the rest is read: a sparse file
// of nearly 2 GiB that is no panorama was read whole (2 GB resident, 8.6 s) before it was refused.
TEST_F(PanoramaConversion, ASignatureIsJudgedBeforeTheFileIsRead)
{
    for (const char *name : {"large.hdr", "large.exr"}) {
        const std::string path = dir.filePath(name).toStdString();
        {
            std::ofstream file(path, std::ios::binary);
            file << "not a panorama";
        }
        ASSERT_EQ(::truncate(path.c_str(), (off_t(1) << 31) - 1), 0);
        rusage before {};
        ::getrusage(RUSAGE_SELF, &before);
        const Result<TextureData> imported = envmap::importEnvironment(path, {});
        EXPECT_FALSE(imported);
        EXPECT_EQ(imported.error(), path + ": neither a Radiance nor an OpenEXR file");
        rusage after {};
        ::getrusage(RUSAGE_SELF, &after);
        EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 64 * 1024) << "kilobytes more at the peak";
    }
}

// A Radiance header is judged against its file's size: the most compressed file there can be (every
// scan line in runs of 127) is read, and a file shorter than its scan lines could ever be is refused
// before its pixels are allocated. The header's own bytes are not counted against it.
TEST(RadianceSize, TheMostCompressedFileIsReadAndAShorterOneRefused)
{
    const int width = 300, height = 128;
    std::string file = "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 128 +X 300\n";
    const std::size_t header = file.size();
    for (int y = 0; y < height; ++y) {
        file += {2, 2, char(width >> 8), char(width & 0xFF)};
        for (const unsigned char value : {128, 128, 128, 129}) // 1.0 in each colour
            for (const int run : {127, 127, 46})
                file += {char(128 + run), char(value)};
    }
    const std::size_t scanLines = file.size() - header;
    ASSERT_EQ(scanLines, std::size_t(height * (4 + 4 * 3 * 2)));
    const Result<envmap::Panorama> read = envmap::Panorama::decode(file.data(), file.size());
    ASSERT_TRUE(read) << read.error();
    for (const float v : read->rgb)
        ASSERT_EQ(v, 1.0f);

    const std::string shorter = file.substr(0, scanLines - 1);
    const Result<envmap::Panorama> cut = envmap::Panorama::decode(shorter.data(), shorter.size());
    EXPECT_FALSE(cut);
    EXPECT_EQ(cut.error(),
              "the Radiance header declares 300 x 128 pixels, more than the file's " + std::to_string(shorter.size())
                  + " bytes can hold");
}

TEST_F(PanoramaConversion, OnlyRegularFilesAreOpened)
{
    // A folder or an empty file has no panorama in it (FIFOs and devices: the tool's test).
    const std::string folder = dir.filePath("folder.exr").toStdString(), empty = dir.filePath("empty.hdr").toStdString();
    ASSERT_TRUE(QDir().mkdir(QString::fromStdString(folder)));
    std::ofstream{empty};
    const struct {
        std::string path;
        const char *reason;
    } cases[] = {
        {folder, "not a regular file"},
        {dir.filePath("missing.exr").toStdString(), "cannot open file"},
        {empty, "empty file"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        const Result<TextureData> imported = envmap::importEnvironment(c.path, {});
        EXPECT_FALSE(imported);
        EXPECT_EQ(imported.error(), c.path + ": " + c.reason);
    }
    // Without a panorama's name a path is judged by its first bytes, which a FIFO never gives.
    const std::string unnamed = dir.filePath("sky").toStdString();
    ASSERT_EQ(::mkfifo(unnamed.c_str(), 0600), 0);
    EXPECT_FALSE(envmap::isPanoramaFile(unnamed));
}

TEST_F(PanoramaConversion, CubeMapsPassThroughWithTheirChainCompleted)
{
    envmap::HdrCubeMap map(8);
    for (int face = 0; face < 6; ++face)
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                map.texel(face, 0, x, y) = glm::vec3(float(face), float(x), float(y));
    map.buildMipChain();
    const TextureData full = map.encode(FORMAT_RGBA16_SFLOAT_PACK16);
    TextureData single(TARGET_CUBE, FORMAT_RGBA16_SFLOAT_PACK16, Extent{8, 8, 1}, 1, 6, 1);
    for (std::uint32_t face = 0; face < 6; ++face)
        std::memcpy(single.data(0, face, 0), full.data(0, face, 0), full.imageSize(0));
    const std::string fullPath = dir.filePath("full.ktx").toStdString(), singlePath = dir.filePath("single.ktx").toStdString();
    ASSERT_TRUE(saveFile(full, fullPath));
    ASSERT_TRUE(saveFile(single, singlePath));
    for (const std::string &path : {fullPath, singlePath}) {
        SCOPED_TRACE(path);
        const TextureData cube = convert(path, 512);
        ASSERT_EQ(cube.levels(), full.levels());
        ASSERT_EQ(cube.size(), full.size());
        EXPECT_EQ(std::memcmp(cube.data(), full.data(), full.size()), 0);
    }

    TextureData flat(TARGET_2D, FORMAT_RGBA16_SFLOAT_PACK16, Extent{8, 8, 1}, 1, 1, 1);
    const std::string flatPath = dir.filePath("flat.ktx").toStdString();
    ASSERT_TRUE(saveFile(flat, flatPath));
    const Result<TextureData> imported = envmap::importEnvironment(flatPath, {});
    EXPECT_FALSE(imported);
    EXPECT_EQ(imported.error(), flatPath + ": a TARGET_2D texture, not a cube map or a panorama");
}

// readEnvironment, the renderer's road, judges a file by its name and first bytes and reads it in
// the one opening, for a panorama by name or by signature and for a container; a container comes
// back as the file holds it (the upload refuses other targets than a cube map).
TEST_F(PanoramaConversion, EachEnvironmentFileIsOpenedOnce)
{
    const envmap::Panorama sky = makePanorama(16, 8, [](glm::dvec3 d, int, int) { return glm::vec3(d.y + 1.0); });
    const std::string named = write(sky, PanoramaFile::Radiance);
    const std::string unnamed = dir.filePath("sky.ktx").toStdString();
    ASSERT_TRUE(QFile::copy(QString::fromStdString(named), QString::fromStdString(unnamed)));
    const TextureData full = convert(named, 8);
    const std::string cubePath = dir.filePath("cube.dds").toStdString();
    const std::string flatPath = dir.filePath("flat.ktx").toStdString();
    ASSERT_TRUE(saveFile(full, cubePath));
    ASSERT_TRUE(saveFile(TextureData(TARGET_2D, FORMAT_RGBA16_SFLOAT_PACK16, Extent{8, 8, 1}, 1, 1, 1), flatPath));

    const struct {
        std::string path;
        Target target;
        std::uint32_t levels;
    } cases[] = {
        {named, TARGET_CUBE, 4}, {unnamed, TARGET_CUBE, 4}, {cubePath, TARGET_CUBE, 4}, {flatPath, TARGET_2D, 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        const int watch = ::inotify_init1(IN_NONBLOCK);
        ASSERT_GE(watch, 0);
        // Reads and closes watched too, so that two openings do not coalesce into one event.
        ASSERT_GE(::inotify_add_watch(watch, c.path.c_str(), IN_OPEN | IN_ACCESS | IN_CLOSE), 0);
        const LoadResult read = envmap::readEnvironment(c.path, {8, FORMAT_RGBA16_SFLOAT_PACK16});
        int opens = 0;
        alignas(inotify_event) char events[4096];
        for (ssize_t n; (n = ::read(watch, events, sizeof events)) > 0;) {
            for (ssize_t at = 0; at < n;) {
                const auto *event = reinterpret_cast<const inotify_event *>(events + at);
                opens += (event->mask & IN_OPEN) != 0;
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
        ::close(watch);
        EXPECT_EQ(opens, 1);
        ASSERT_TRUE(read.error.empty()) << read.error;
        EXPECT_EQ(read.texture.target(), c.target);
        EXPECT_EQ(read.texture.levels(), c.levels);
        if (c.target == TARGET_CUBE) {
            ASSERT_EQ(read.texture.size(), full.size());
            EXPECT_EQ(std::memcmp(read.texture.data(), full.data(), full.size()), 0);
        }
    }
}

// A cube map's NaN and infinite texels read as 0, as a panorama's do, whether it passes through
// (its chain complete) or has its chain rebuilt, where NaN would otherwise have been saturated to
// the largest half. Texels 0-2 of face 0 are NaN, +inf and -inf (every field of a packed one).
TEST_F(PanoramaConversion, NonFiniteTexelsOfACubeMapReadAsZero)
{
    const std::uint32_t nan16 = 0x7e00, inf16 = 0x7c00, minusInf16 = 0xfc00, one16 = 0x3c00;
    const std::uint32_t nan32 = 0x7fc00000, inf32 = 0x7f800000, minusInf32 = 0xff800000, one32 = 0x3f800000;
    const std::uint32_t packedOne = envmap::packR11G11B10F(1.0f, 1.0f, 1.0f);
    const auto packedFields = [](std::uint32_t r, std::uint32_t g, std::uint32_t b) { return r | g << 11 | b << 22; };
    const struct {
        Format format;
        std::uint32_t components, bytesPerComponent;
        std::uint32_t one;
        std::array<std::uint32_t, 3> poisons;
    } formats[] = {
        {FORMAT_RGBA16_SFLOAT_PACK16, 4, 2, one16, {nan16, inf16, minusInf16}},
        {FORMAT_RGBA32_SFLOAT_PACK32, 4, 4, one32, {nan32, inf32, minusInf32}},
        {FORMAT_RG11B10_UFLOAT_PACK32,
         1,
         4,
         packedOne,
         {packedFields(0x7c1, 0x7c1, 0x3e1), packedFields(0x7c0, 0x7c0, 0x3e0), packedFields(0x7c0, 0x7c1, 0x3e0)}},
    };
    for (const auto &f : formats) {
        for (const std::uint32_t levels : {4u, 1u}) {
            SCOPED_TRACE(std::string(formatName(f.format)) + ", " + std::to_string(levels) + " levels");
            TextureData cube(TARGET_CUBE, f.format, Extent{8, 8, 1}, 1, 6, levels);
            for (std::size_t at = 0; at < cube.size(); at += f.bytesPerComponent)
                std::memcpy(cube.data() + at, &f.one, f.bytesPerComponent);
            for (std::size_t texel = 0; texel < 3; ++texel)
                for (std::size_t c = 0; c < std::min(f.components, 3u); ++c)
                    std::memcpy(cube.data(0, 0, 0) + (texel * f.components + c) * f.bytesPerComponent,
                                &f.poisons[texel], f.bytesPerComponent);
            const std::string path = dir.filePath("poisoned.ktx").toStdString();
            ASSERT_TRUE(saveFile(cube, path));
            const Result<TextureData> imported = envmap::importEnvironment(path, {8, FORMAT_RGBA16_SFLOAT_PACK16});
            ASSERT_TRUE(imported) << imported.error();
            const TextureData &read = *imported;
            ASSERT_EQ(read.levels(), 4u);
            const std::optional<envmap::HdrCubeMap> texels = envmap::HdrCubeMap::decode(read);
            ASSERT_TRUE(texels);
            for (int face = 0; face < 6; ++face)
                for (int i = 0; i < 64; ++i)
                    ASSERT_EQ(texels->texel(face, 0, i % 8, i / 8), glm::vec3(face == 0 && i < 3 ? 0.0f : 1.0f))
                        << "face " << face << ", texel " << i;
        }
    }
}

} // namespace
