// vantorel-render run end to end: the default view against the renderer's golden image, the HDR
// file's row order, the camera option's turns, the night environment and the views of the frame.
#include "ContactSheet.h"
#include "ToolRun.h"
#include "support/ImageCompare.h"

#include "support/TestPaths.h"
#include "texcontainer/Loader.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <glm/gtc/packing.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace {

using vantorel::test::psnr;

using vantorel::test::runTool;
using vantorel::test::ToolRun;

constexpr int kWidth = 640;
constexpr int kHeight = 360;

// Mean of each channel over a rectangle of the picture (rows counted from the top).
glm::dvec3 meanColor(const QImage &image, int x0, int y0, int x1, int y1)
{
    glm::dvec3 sum(0.0);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const QRgb p = image.pixel(x, y);
            sum += glm::dvec3(qRed(p), qGreen(p), qBlue(p));
        }
    return sum / double((x1 - x0) * (y1 - y0));
}

// The same for an RGBA16F image whose first row is the bottom of the picture.
glm::dvec3 meanColor(const texcontainer::TextureData &hdr, int row)
{
    const auto *h = reinterpret_cast<const std::uint16_t *>(hdr.data(0, 0, 0)) + std::size_t(row) * kWidth * 4;
    glm::dvec3 sum(0.0);
    for (int x = 0; x < kWidth / 3; ++x)
        for (int c = 0; c < 3; ++c)
            sum[c] += glm::unpackHalf1x16(h[x * 4 + c]);
    return sum / double(kWidth / 3);
}

// One render of a single frame of the default view (no camera, environment or frame option; the
// golden image is a single frame), shared by the suite.
class RenderTool : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        dir = std::make_unique<QTemporaryDir>();
        defaultRun = runTool("vantorel-render",
                             {"--size", "640x360", "--samples", "1", "--out", dir->filePath("default.png"), "--hdr",
                              dir->filePath("default.ktx")});
        picture = QImage(dir->filePath("default.png")).convertToFormat(QImage::Format_RGB888);
    }
    static void TearDownTestSuite() { dir.reset(); }

    void SetUp() override
    {
        ASSERT_EQ(defaultRun.exitCode, 0) << defaultRun.err;
        ASSERT_EQ(picture.size(), QSize(kWidth, kHeight));
    }

    static inline std::unique_ptr<QTemporaryDir> dir;
    static inline ToolRun defaultRun;
    static inline QImage picture;
};

TEST_F(RenderTool, DefaultViewMatchesTheGoldenImage)
{
    EXPECT_NE(defaultRun.out.find("wrote " + dir->filePath("default.png").toStdString()), std::string::npos)
        << defaultRun.out;
    const QString golden = QString::fromStdString(vantorel::test::sourceDir()) + "/tests/renderer/golden/default_view.png";
    const QImage expected = QImage(golden).convertToFormat(QImage::Format_RGB888);
    if (expected.isNull())
        GTEST_SKIP() << "no golden image yet at " << golden.toStdString()
                     << " (it is committed with the image-based lighting)";
    ASSERT_EQ(expected.size(), picture.size());
    // The same threshold as the frame-pipeline test: a few codes of rasteriser difference pass.
    EXPECT_GE(psnr(picture, expected), 40.0);
}

// Grass at the bottom of the default view, sky at the top: the PNG has the top row first, the
// HDR file OpenGL's row 0, the bottom, first.
TEST_F(RenderTool, HdrFileHoldsTheTargetBottomRowFirst)
{
    const texcontainer::LoadResult hdr = texcontainer::tryLoadFile(dir->filePath("default.ktx").toStdString());
    ASSERT_FALSE(hdr.texture.empty()) << hdr.error;
    EXPECT_EQ(hdr.container, texcontainer::Container::Ktx);
    EXPECT_EQ(hdr.texture.target(), texcontainer::TARGET_2D);
    EXPECT_EQ(hdr.texture.format(), texcontainer::FORMAT_RGBA16_SFLOAT_PACK16);
    ASSERT_EQ(hdr.texture.extent(), (texcontainer::Extent{kWidth, kHeight, 1}));

    const glm::dvec3 pngBottom = meanColor(picture, 0, kHeight - 1, kWidth / 3, kHeight);
    const glm::dvec3 pngTop = meanColor(picture, 0, 0, kWidth / 3, 1);
    EXPECT_GT(pngBottom.g, pngBottom.b);
    EXPECT_GT(pngTop.b, pngTop.g);
    const glm::dvec3 hdrFirst = meanColor(hdr.texture, 0), hdrLast = meanColor(hdr.texture, kHeight - 1);
    EXPECT_GT(hdrFirst.g, hdrFirst.b) << "row 0 is the grass at the bottom";
    EXPECT_GT(hdrLast.b, hdrLast.g) << "the last row is the sky at the top";
}

// Turning the camera right and down moves the picture left and up by the focal length times the
// tangent of each angle (75 degrees vertical field of view), as right-dragging in the app does.
TEST_F(RenderTool, CameraYawTurnsRightAndPitchUp)
{
    QTemporaryDir out;
    const ToolRun run = runTool("vantorel-render", {"--size", "640x360", "--camera", "0,4,20,10,-5", "--out",
                                                    out.filePath("turned.png")});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const QImage turned = QImage(out.filePath("turned.png")).convertToFormat(QImage::Format_RGB888);
    ASSERT_EQ(turned.size(), picture.size());

    // The shift (sx, sy) with turned(x, y) = default(x - sx, y - sy) over the middle of the picture.
    double best = std::numeric_limits<double>::max();
    int bestX = 0, bestY = 0;
    for (int sy = -40; sy <= 0; ++sy)
        for (int sx = -60; sx <= -20; ++sx) {
            double sad = 0.0;
            for (int y = 100; y < 260; y += 2) {
                const uchar *t = turned.constScanLine(y), *d = picture.constScanLine(y - sy);
                for (int x = 200; x < 440; x += 2)
                    for (int c = 0; c < 3; ++c)
                        sad += std::abs(int(t[x * 3 + c]) - int(d[(x - sx) * 3 + c]));
            }
            if (sad < best) {
                best = sad;
                bestX = sx;
                bestY = sy;
            }
        }
    const double focal = 0.5 * kHeight / std::tan(37.5 * M_PI / 180.0);
    EXPECT_NEAR(bestX, -focal * std::tan(10.0 * M_PI / 180.0), 4.0);
    EXPECT_NEAR(bestY, -focal * std::tan(5.0 * M_PI / 180.0), 4.0);
}

// The default is anti-aliased: without it the picture differs only along edges, where it steps.
TEST_F(RenderTool, AntiAliasingOffChangesOnlyEdges)
{
    QTemporaryDir out;
    const ToolRun run =
        runTool("vantorel-render",
                {"--size", "640x360", "--samples", "1", "--aa", "none", "--out", out.filePath("aliased.png")});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const QImage aliased = QImage(out.filePath("aliased.png")).convertToFormat(QImage::Format_RGB888);
    ASSERT_EQ(aliased.size(), picture.size());
    int changed = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth * 3; x += 3) {
            const uchar *a = aliased.constScanLine(y) + x, *b = picture.constScanLine(y) + x;
            changed += a[0] != b[0] || a[1] != b[1] || a[2] != b[2];
        }
    EXPECT_GT(changed, kWidth * kHeight / 100);
    EXPECT_LT(changed, kWidth * kHeight / 4);
}

TEST_F(RenderTool, NightEnvironmentOverSeveralFrames)
{
    QTemporaryDir out;
    const ToolRun run = runTool("vantorel-render",
                                {"--size", "640x360", "--environment", "1", "--frames", "2", "--samples", "1", "--out",
                                 out.filePath("night.png")});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("frame 2 of 2"), std::string::npos) << run.out;
    const QImage night = QImage(out.filePath("night.png")).convertToFormat(QImage::Format_RGB888);
    ASSERT_EQ(night.size(), picture.size());
    const glm::dvec3 daySky = meanColor(picture, 0, 0, kWidth / 3, kHeight / 4);
    const glm::dvec3 nightSky = meanColor(night, 0, 0, kWidth / 3, kHeight / 4);
    EXPECT_LT(nightSky.r + nightSky.g + nightSky.b, 0.3 * (daySky.r + daySky.g + daySky.b));
}

// By default the picture is the mean of 16 jittered frames and --hdr the mean of their HDR
// targets: both differ from the single frame's (the edges are averaged, the textures read as
// finely as 4 x 4 samples of a pixel see them), yet a mean of the same view keeps the image's
// overall colour, and the rest of the frames only show the mean again.
TEST_F(RenderTool, DefaultPictureAndHdrAreMeansOfJitteredFrames)
{
    QTemporaryDir out;
    const ToolRun run = runTool(
        "vantorel-render",
        {"--size", "640x360", "--frames", "20", "--out", out.filePath("mean.png"), "--hdr", out.filePath("mean.ktx")});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("frame 20 of 20"), std::string::npos) << run.out;
    const QImage mean = QImage(out.filePath("mean.png")).convertToFormat(QImage::Format_RGB888);
    ASSERT_EQ(mean.size(), picture.size());
    const double distance = psnr(mean, picture);
    EXPECT_LT(distance, 45.0) << "the mean is no single frame";
    EXPECT_GT(distance, 25.0);
    const glm::dvec3 meanSky = meanColor(mean, 0, 0, kWidth, kHeight),
                     singleSky = meanColor(picture, 0, 0, kWidth, kHeight);
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(meanSky[c], singleSky[c], 1.0) << "channel " << c;

    const texcontainer::LoadResult single = texcontainer::tryLoadFile(dir->filePath("default.ktx").toStdString());
    const texcontainer::LoadResult hdr = texcontainer::tryLoadFile(out.filePath("mean.ktx").toStdString());
    ASSERT_FALSE(hdr.texture.empty()) << hdr.error;
    ASSERT_EQ(hdr.texture.size(), single.texture.size());
    const auto *a = reinterpret_cast<const std::uint16_t *>(hdr.texture.data(0, 0, 0));
    const auto *b = reinterpret_cast<const std::uint16_t *>(single.texture.data(0, 0, 0));
    std::size_t differ = 0;
    glm::dvec3 sumMean(0.0), sumSingle(0.0);
    for (std::size_t i = 0; i < hdr.texture.size() / 2; ++i) {
        differ += a[i] != b[i];
        if (i % 4 < 3) {
            sumMean[int(i % 4)] += glm::unpackHalf1x16(a[i]);
            sumSingle[int(i % 4)] += glm::unpackHalf1x16(b[i]);
        }
    }
    EXPECT_GT(differ, hdr.texture.size() / 2 / 10) << "a mean of jittered frames";
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(sumMean[c] / sumSingle[c], 1.0, 0.02) << "channel " << c;
}

// --view final writes the very bytes of the single frame's picture; a single view is the frame's
// size in its own encoding; --view all puts every view, in order, on one sheet: each of a single
// frame, whatever --samples defaults to.
TEST_F(RenderTool, ViewsOfTheFrame)
{
    QTemporaryDir out;
    const auto render = [&](const char *view) {
        const QString file = out.filePath(QString(view) + ".png");
        QStringList args{"--size", "640x360", "--view", view, "--out", file};
        if (QString(view) == "final")
            args << "--samples"
                 << "1";
        const ToolRun run = runTool("vantorel-render", args);
        EXPECT_EQ(run.exitCode, 0) << view << ": " << run.err;
        return file;
    };
    const auto bytes = [](const QString &file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray picturePng = bytes(dir->filePath("default.png"));
    ASSERT_FALSE(picturePng.isEmpty());
    EXPECT_EQ(bytes(render("final")), picturePng);

    const QImage depth(render("depth"));
    EXPECT_EQ(depth.format(), QImage::Format_Grayscale16);
    ASSERT_EQ(depth.size(), picture.size());
    EXPECT_EQ(qGray(depth.pixel(10, 0)), 255) << "sky at the top left";

    const QImage sheet = QImage(render("all")).convertToFormat(QImage::Format_RGB888);
    const QSize tile(kWidth, kHeight);
    const int columns = 5, views = 10;
    EXPECT_EQ(sheet.width(), ContactSheet::tileRect(columns - 1, tile, columns).right() + 1 + ContactSheet::kGap);
    EXPECT_EQ(sheet.height(), ContactSheet::tileRect(views - 1, tile, columns).bottom() + 1 + ContactSheet::kGap);
    // In the order the frame writes them: the G-buffer's six first, the picture last.
    EXPECT_EQ(sheet.copy(ContactSheet::tileRect(views - 1, tile, columns)), picture) << "final last";
    EXPECT_EQ(sheet.copy(ContactSheet::tileRect(5, tile, columns)), depth.convertToFormat(QImage::Format_RGB888))
        << "depth sixth";
}

} // namespace
