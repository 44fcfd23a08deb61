// The anti-aliasing pass on synthetic aliased images: a dark triangle and one-pixel lines on a light
// ground, uploaded as the tone map's finished image and drawn through the real pass (copy, the mark
// of edge pixels in the output's depth, then the filter over it where marked).
#include "renderer/FxaaPass.h"
#include "gpu/GlName.h"
#include "renderer/Renderer.h"

#include "support/GlContextTest.h"

#include <glad/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

namespace {

using namespace texcontainer;

constexpr int kSize = 64;
constexpr int kLight = 200;
constexpr int kDark = 40;

// An image in OpenGL's row order (row 0 at the bottom), one grey level per pixel.
using Grey = std::vector<int>;
// Inside the shape at (x, y), in pixels with the image's corner at (0, 0).
using Shape = std::function<bool(double, double)>;

// Sampled at the pixel centres, as a rasteriser without anti-aliasing does.
Grey rasterize(const Shape &inside)
{
    Grey image(kSize * kSize);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            image[std::size_t(y * kSize + x)] = inside(x + 0.5, y + 0.5) ? kDark : kLight;
    return image;
}

// The share of each pixel the shape covers, from 16 x 16 samples.
std::vector<double> coverage(const Shape &inside)
{
    std::vector<double> share(kSize * kSize);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            int in = 0;
            for (int sy = 0; sy < 16; ++sy)
                for (int sx = 0; sx < 16; ++sx)
                    in += inside(x + (sx + 0.5) / 16.0, y + (sy + 0.5) / 16.0);
            share[std::size_t(y * kSize + x)] = in / 256.0;
        }
    return share;
}

// 0 for the light ground, 1 for the dark shape.
double darkness(int grey)
{
    return double(kLight - grey) / double(kLight - kDark);
}

class FxaaPassTest : public vantorel::test::GlContextTest {
protected:
    void SetUp() override
    {
        GlContextTest::SetUp();
        // The depth test the mark relies on is on for the context's life.
        Renderer::enableContextState();
        // The picture's target as the renderer's list makes it (FrameTarget::Picture).
        const FrameTargetEntry &picture = kFrameTargets[std::size_t(FrameTarget::Picture)];
        pass.color.createDynamic(kSize, kSize, 1, picture.format, TARGET_2D, GL_NEAREST, GL_NEAREST, 0.0f, false);
        pass.fbo.attachTexture(&pass.color);
        ASSERT_TRUE(pass.fbo.create(false));
        depth.createDynamic(kSize, kSize, 1, FORMAT_D24_UNORM_PACK32, TARGET_2D, GL_NEAREST, GL_NEAREST, 0.0f, false);
        ASSERT_TRUE(pass.createProgram(depth));
        for (Output *o : {&output, &plainOutput}) {
            o->color.createDynamic(kSize, kSize, 1, FORMAT_RGBA8_UNORM_PACK8, TARGET_2D, GL_NEAREST, GL_NEAREST, 0.0f,
                                   false);
            o->fbo.attachTexture(&o->color);
        }
        outputDepth.createDynamic(kSize, kSize, 1, FORMAT_D24_UNORM_PACK32, TARGET_2D, GL_NEAREST, GL_NEAREST, 0.0f,
                                  false);
        output.fbo.setDepthTexture(&outputDepth);
        ASSERT_TRUE(output.fbo.create(false));
        ASSERT_TRUE(plainOutput.fbo.create(false));
        vao = VertexArrayName::generate();
    }

    void TearDown() override
    {
        vao.reset();
        GlContextTest::TearDown();
    }

    // The pass's output (grey: the red channel, all three are equal) for `input` as the tone map's
    // image; `geometry` marks the pixels drawn by geometry (depth 0.5), the others are sky. The
    // output has a depth buffer, cleared as the frame clears it, for the pass to mark edges in; an
    // output without one must come out the same, filtered without the mark's help.
    Grey filter(
        const Grey &input, const std::function<bool(int)> &geometry = [](int) { return true; })
    {
        return filterAt(input, [&geometry](int i) { return geometry(i) ? 0.5f : 1.0f; });
    }

    // The same with the scene depth of each pixel.
    Grey filterAt(const Grey &input, const std::function<float(int)> &depthOf)
    {
        std::vector<std::uint8_t> rgba(input.size() * 4);
        std::vector<float> depths(input.size());
        for (std::size_t i = 0; i < input.size(); ++i) {
            for (int c = 0; c < 4; ++c)
                rgba[i * 4 + std::size_t(c)] = std::uint8_t(c < 3 ? input[i] : 255);
            depths[i] = depthOf(int(i));
        }
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glBindTexture(GL_TEXTURE_2D, pass.color.id);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        glBindTexture(GL_TEXTURE_2D, depth.id);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kSize, kSize, GL_DEPTH_COMPONENT, GL_FLOAT, depths.data());

        const Grey out = draw(output);
        EXPECT_EQ(draw(plainOutput), out) << "without a depth buffer";
        return out;
    }

    struct Output {
        Texture color;
        Fbo fbo;
    };

    Grey draw(const Output &target)
    {
        // Whatever the output held before is overwritten.
        target.fbo.bind();
        glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
        glClearDepth(1.0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glViewport(0, 0, kSize, kSize);
        glBindVertexArray(vao);
        pass.draw(target.fbo.id, kSize, kSize);
        std::vector<std::uint8_t> rgba(std::size_t(kSize * kSize * 4));
        glReadBuffer(GL_COLOR_ATTACHMENT0);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        Grey out(std::size_t(kSize * kSize));
        for (std::size_t i = 0; i < out.size(); ++i) {
            EXPECT_TRUE(rgba[i * 4] == rgba[i * 4 + 1] && rgba[i * 4] == rgba[i * 4 + 2]) << "a grey input stays grey";
            out[i] = rgba[i * 4];
        }
        return out;
    }

    FxaaPass pass;
    Texture depth;
    Output output;
    Output plainOutput;
    Texture outputDepth;
    VertexArrayName vao;
};

// Value noise from a fixed integer hash: every pixel a level of its own between 60 and 190.
Grey valueNoise()
{
    Grey texture(kSize * kSize);
    for (std::size_t i = 0; i < texture.size(); ++i) {
        std::uint32_t h = std::uint32_t(i) * 2654435761u;
        h ^= h >> 15;
        h *= 2246822519u;
        h ^= h >> 13;
        texture[i] = 60 + int(h % 131u);
    }
    return texture;
}

bool flatAround(const Grey &image, int x, int y)
{
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const int nx = std::clamp(x + dx, 0, kSize - 1), ny = std::clamp(y + dy, 0, kSize - 1);
            if (image[std::size_t(ny * kSize + nx)] != image[std::size_t(y * kSize + x)])
                return false;
        }
    return true;
}

// Long, shallow edges in both orientations and a steep one, as a sphere's outline has.
bool inTriangle(double x, double y)
{
    const auto edge = [](double ax, double ay, double bx, double by, double px, double py) {
        return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
    };
    return edge(3.3, 7.2, 60.1, 15.7, x, y) >= 0 && edge(60.1, 15.7, 11.4, 58.9, x, y) >= 0
        && edge(11.4, 58.9, 3.3, 7.2, x, y) >= 0;
}

TEST_F(FxaaPassTest, TriangleEdgesTurnToCoverageAndFlatAreasStayExact)
{
    const Shape triangle = inTriangle;
    const Grey input = rasterize(triangle);
    const std::vector<double> truth = coverage(triangle);
    const Grey out = filter(input);

    int flat = 0;
    std::vector<int> edgePixels;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const std::size_t i = std::size_t(y * kSize + x);
            if (flatAround(input, x, y)) {
                ++flat;
                EXPECT_EQ(out[i], input[i]) << "flat pixel " << x << ", " << y;
            } else if (truth[i] > 0.0 && truth[i] < 1.0) {
                edgePixels.push_back(int(i));
            }
        }
    ASSERT_GT(flat, kSize * kSize / 2);
    ASSERT_GT(edgePixels.size(), 100u);

    // Against the true coverage, the edge pixels' error falls well below the aliased input's.
    double inputError = 0.0, outputError = 0.0;
    int between = 0;
    for (int i : edgePixels) {
        inputError += std::abs(darkness(input[std::size_t(i)]) - truth[std::size_t(i)]);
        outputError += std::abs(darkness(out[std::size_t(i)]) - truth[std::size_t(i)]);
        between += out[std::size_t(i)] > kDark && out[std::size_t(i)] < kLight;
    }
    // 0.46 with FXAA's ramp from the stop of the search; 0.34 with the area to the run's end.
    EXPECT_LT(outputError, 0.4 * inputError);
    EXPECT_GT(between, int(edgePixels.size()) * 3 / 4) << "edge pixels become intermediate values";

    // Ordered by coverage: of two edge pixels whose coverage differs clearly, the more covered is darker.
    int pairs = 0, ordered = 0;
    for (int a : edgePixels)
        for (int b : edgePixels) {
            if (truth[std::size_t(a)] - truth[std::size_t(b)] < 0.4)
                continue;
            ++pairs;
            ordered += out[std::size_t(a)] < out[std::size_t(b)];
        }
    ASSERT_GT(pairs, 1000);
    EXPECT_GT(double(ordered) / pairs, 0.9) << ordered << " of " << pairs << " pairs ordered";
}

// An edge of little contrast, lumas 0.60 and 0.75 (the triangle in those two greys): above FXAA's
// threshold of 0.166 of the brighter side, so smoothed as any edge is. Twice the threshold left it
// aliased and passed every other test.
TEST_F(FxaaPassTest, LowContrastEdgesAreSmoothedToo)
{
    const int dark = 153, light = 191; // 0.60 and 0.75 of 255
    const Grey aliased = rasterize(inTriangle);
    const std::vector<double> truth = coverage(inTriangle);
    Grey input(aliased.size());
    for (std::size_t i = 0; i < input.size(); ++i)
        input[i] = aliased[i] == kDark ? dark : light;
    const Grey out = filter(input);
    double inputError = 0.0, outputError = 0.0;
    for (std::size_t i = 0; i < input.size(); ++i)
        if (truth[i] > 0.0 && truth[i] < 1.0) {
            const double expected = truth[i] * dark + (1.0 - truth[i]) * light;
            inputError += std::abs(input[i] - expected);
            outputError += std::abs(out[i] - expected);
        }
    ASSERT_GT(inputError, 0.0);
    EXPECT_LT(outputError, 0.5 * inputError);
}

// A one-pixel line, along the rows and slanted, stays a line: neither erased nor smeared.
TEST_F(FxaaPassTest, OnePixelLinesAreKept)
{
    struct Line {
        const char *name;
        double y0;
        double slope;
    };
    for (const Line &line : {Line{"along a row", 20.0, 0.0}, Line{"slanted", 36.3, 0.17}}) {
        const Shape inside = [&](double x, double y) { return std::abs(y - (line.y0 + 0.5 + line.slope * x)) < 0.5; };
        const Grey out = filter(rasterize(inside));
        for (int x = 2; x < kSize - 2; ++x) {
            const int centre = int(std::floor(line.y0 + 0.5 + line.slope * (x + 0.5)));
            double darkest = 0.0, total = 0.0;
            for (int y = centre - 3; y <= centre + 3; ++y) {
                const double d = darkness(out[std::size_t(y * kSize + x)]);
                darkest = std::max(darkest, d);
                total += d;
            }
            // A slanted line's darkest pixel covers half where it steps to the next row.
            EXPECT_GE(darkest, 0.4) << line.name << ", column " << x;
            EXPECT_GT(total, 0.5) << line.name << ", column " << x;
            EXPECT_LT(total, 1.5) << line.name << ", column " << x;
        }
    }
}

// The sky box is a filtered texture: its contrast is detail, not an outline, and stays as it is; an
// object's outline against it is smoothed on both sides.
TEST_F(FxaaPassTest, SkyIsLeftAloneAndOutlinesAgainstItAreSmoothed)
{
    const Shape disc = [](double x, double y) {
        return (x - 30.2) * (x - 30.2) + (y - 33.7) * (y - 33.7) < 21.3 * 21.3;
    };
    const Grey input = rasterize(disc);
    const std::vector<double> truth = coverage(disc);

    EXPECT_EQ(filter(input, [](int) { return false; }), input) << "all sky";

    // The disc is geometry, its ground the sky.
    const Grey out = filter(input, [&input](int i) { return input[std::size_t(i)] == kDark; });
    double inputError = 0.0, outputError = 0.0;
    int outline = 0, skySide = 0;
    for (std::size_t i = 0; i < input.size(); ++i)
        if (truth[i] > 0.0 && truth[i] < 1.0) {
            ++outline;
            inputError += std::abs(darkness(input[i]) - truth[i]);
            outputError += std::abs(darkness(out[i]) - truth[i]);
            skySide += input[i] == kLight && out[i] < kLight;
        }
    ASSERT_GT(outline, 100);
    EXPECT_LT(outputError, 0.6 * inputError);
    EXPECT_GT(skySide, outline / 4) << "sky pixels beside the outline take their share of it";
}

// Texture detail (grey levels spread between its darkest and lightest, unlike the two levels of an
// outline) has contrast far above the edge threshold but stays as it is; an object's outline over it
// is still smoothed, if less.
TEST_F(FxaaPassTest, TextureDetailStaysSharp)
{
    const Grey texture = valueNoise();
    const Grey out = filter(texture);
    int changed = 0;
    for (std::size_t i = 0; i < texture.size(); ++i)
        changed += std::abs(out[i] - texture[i]) > 2;
    EXPECT_LT(changed, int(texture.size()) / 10) << changed << " of " << texture.size() << " texture pixels softened";

    // A dark disc drawn over the texture.
    const Shape disc = [](double x, double y) {
        return (x - 30.2) * (x - 30.2) + (y - 33.7) * (y - 33.7) < 21.3 * 21.3;
    };
    const Grey aliased = rasterize(disc);
    const std::vector<double> truth = coverage(disc);
    Grey input(texture.size());
    for (std::size_t i = 0; i < input.size(); ++i)
        input[i] = aliased[i] == kDark ? kDark : texture[i];
    const Grey smoothed = filter(input);
    double inputError = 0.0, outputError = 0.0;
    for (std::size_t i = 0; i < input.size(); ++i)
        if (truth[i] > 0.0 && truth[i] < 1.0) {
            const double expected = truth[i] * kDark + (1.0 - truth[i]) * texture[i];
            inputError += std::abs(input[i] - expected);
            outputError += std::abs(smoothed[i] - expected);
        }
    // Pixels of the outline have texture on one side, so fewer pass as outline: about 14% less error.
    EXPECT_LT(outputError, 0.92 * inputError) << "outline over texture";
}

// Where the scene depth steps between a pixel and its neighbour across the edge, the edge is an
// outline, smoothed over texture too; without the step the texture rule leaves more of it.
TEST_F(FxaaPassTest, OutlinesInTheDepthAreSmoothedOverTexture)
{
    const Shape disc = [](double x, double y) {
        return (x - 30.2) * (x - 30.2) + (y - 33.7) * (y - 33.7) < 21.3 * 21.3;
    };
    const Grey aliased = rasterize(disc);
    const std::vector<double> truth = coverage(disc);
    const Grey texture = valueNoise();
    Grey input(aliased.size());
    for (std::size_t i = 0; i < input.size(); ++i)
        input[i] = aliased[i] == kDark ? kDark : texture[i];
    const auto error = [&](const Grey &out) {
        double sum = 0.0;
        for (std::size_t i = 0; i < input.size(); ++i)
            if (truth[i] > 0.0 && truth[i] < 1.0)
                sum += std::abs(out[i] - (truth[i] * kDark + (1.0 - truth[i]) * texture[i]));
        return sum;
    };
    const double inputError = error(input);
    const double levelError = error(filterAt(input, [](int) { return 0.6f; })); // both at one depth
    // The disc nearer than the textured ground: far nearer, and by the view distance 7.5% nearer
    // (1 - depth 0.43 against 0.40), just past the 5% an outline needs (a 50% rule passed the first).
    for (const float near : {0.3f, 0.57f}) {
        SCOPED_TRACE(near);
        const double steppedError =
            error(filterAt(input, [&aliased, near](int i) { return aliased[std::size_t(i)] == kDark ? near : 0.6f; }));
        // 0.74 and 0.85 of the aliased error: pixels of the texture beside the outline find their
        // larger step to their own kind, and stay.
        EXPECT_LT(steppedError, 0.8 * inputError);
        EXPECT_GT(levelError, steppedError + 0.05 * inputError);
    }
}

} // namespace
