// A resting view's running mean of jittered samples: on an edge of our own drawn through the
// frame's jittered projection, and on the scene (a moving view keeps today's frame, a resting one
// converges and is then held, a resize starts again).
#include "SceneFixture.h"

#include "renderer/FramePasses.h"
#include "support/ScratchDataDir.h"

#include <QImage>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/matrix.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

constexpr int kWidth = 160, kHeight = 90;

class Accumulation : public vantorel::test::SceneFixture<kWidth, kHeight> {
protected:
    void TearDown() override
    {
        Renderer &r = scene->renderer;
        r.samples = 1;
        r.antiAliasing = Renderer::AntiAliasing::Fxaa;
        scene->setPose(SceneLayout::kStartPosition, 0, 0);
    }

    QImage frame()
    {
        scene->drawFrame();
        return scene->image();
    }
};

double decodeSrgb(double encoded)
{
    return encoded <= 0.04045 ? encoded / 12.92 : std::pow((encoded + 0.055) / 1.055, 2.4);
}

// HDR greys in PBR Neutral's pass-through range, where the tone map only subtracts 0.04: the
// display-linear values the mean averages.
constexpr float kLight = 0.5f, kDark = 0.1f;
constexpr double kLightShown = kLight - 0.04, kDarkShown = kDark - 0.04;

// The dark side of a straight edge across the view, in pixels from the bottom left: x cos a +
// y sin a < c, 20 degrees off vertical through (80.3, 45).
const double kEdgeAngle = 20.0 * 3.14159265358979 / 180.0;
const double kEdgeNx = std::cos(kEdgeAngle), kEdgeNy = std::sin(kEdgeAngle);
const double kEdgeC = 80.3 * kEdgeNx + 45.0 * kEdgeNy;

bool darkAt(double x, double y) { return x * kEdgeNx + y * kEdgeNy < kEdgeC; }

// The share of pixel (x, y) on the dark side, from 64 x 64 points.
double coverage(int x, int y)
{
    int in = 0;
    for (int sy = 0; sy < 64; ++sy)
        for (int sx = 0; sx < 64; ++sx)
            in += darkAt(x + (sx + 0.5) / 64.0, y + (sy + 0.5) / 64.0);
    return in / 4096.0;
}

// One frame of the scene replaced by the edge: the light ground cleared into the HDR target and
// the dark side drawn as one large triangle through the projection's jitter (what the frame's
// proj adds to the camera's), then the frame's last three rows.
void drawEdgeFrame(SceneCapture &scene, Shader &program)
{
    Renderer &r = scene.renderer;
    r.beginFrame(scene.camera);
    const glm::mat4 jitter = r.proj * glm::inverse(scene.camera.projection);
    // The triangle's corners in NDC: two far along the edge, one far on the dark side.
    const auto ndc = [](double x, double y) {
        return glm::vec4(float(2.0 * x / kWidth - 1.0), float(2.0 * y / kHeight - 1.0), 0, 1);
    };
    const double px = 80.3, py = 45.0, far = 2000.0;
    glm::mat4 corners(0.0f);
    corners[0] = ndc(px - kEdgeNy * far, py + kEdgeNx * far);
    corners[1] = ndc(px - kEdgeNx * far, py - kEdgeNy * far);
    corners[2] = ndc(px + kEdgeNy * far, py - kEdgeNx * far);

    r.hdrFbo.bind();
    glViewport(0, 0, kWidth, kHeight);
    const GLfloat light[4] = {kLight, kLight, kLight, 1.0f};
    glClearBufferfv(GL_COLOR, 0, light);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glUseProgram(program.program);
    program.setMat4("jitter", &jitter[0][0]);
    program.setMat4("corners", &corners[0][0]);
    glBindVertexArray(r.fullscreenVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glBindFramebuffer(GL_FRAMEBUFFER, r.defaultFbo);
    glClear(GL_DEPTH_BUFFER_BIT);
    for (const char *pass : {"tonemap", "fxaa", "accumulation"})
        findFramePass(pass)->draw(r);
    r.endFrame();
}

// After N samples an edge pixel holds its share of the dark side to within about 1/N (the
// samples' own discrepancy: 16 of them split an edge within 0.16 of its area), where a single
// frame holds 0 or 1; pixels the edge does not come near keep the single frame's bytes, give or
// take the one step the mean's half floats can tip.
TEST_F(Accumulation, AnEdgeHoldsItsCoverageAndFlatPixelsStay)
{
    vantorel::test::ScratchDataDir data;
    data.write("shaders/test_edge.vert",
               "#version 410 core\n"
               "uniform mat4 jitter;\nuniform mat4 corners;\n"
               "void main() { gl_Position = jitter * corners[gl_VertexID]; }\n");
    data.write("shaders/test_edge.frag",
               "#version 410 core\nout vec4 color;\n"
               "void main() { color = vec4(vec3("
                   + std::to_string(kDark) + "), 1.0); }\n");
    Shader program;
    ASSERT_TRUE(program.create("data/shaders/test_edge.vert", "data/shaders/test_edge.frag"));

    Renderer &r = scene->renderer;
    r.antiAliasing = Renderer::AntiAliasing::None;
    r.samples = 1;
    drawEdgeFrame(*scene, program);
    const QImage single = scene->image();
    constexpr unsigned kSamples = 16;
    r.samples = kSamples;
    for (unsigned i = 0; i < kSamples; ++i)
        drawEdgeFrame(*scene, program);
    ASSERT_EQ(r.sampleCounter.sample, kSamples);
    const QImage mean = scene->image();

    const auto shown = [](const QImage &image, int x, int y) {
        return decodeSrgb(image.constScanLine(kHeight - 1 - y)[x * 3 + 1] / 255.0);
    };
    double meanError = 0.0, worstError = 0.0, singleError = 0.0;
    int edge = 0, flat = 0, flatChanged = 0, flatOff = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const double share = coverage(x, y);
            const auto estimate = [&](const QImage &image) {
                return (kLightShown - shown(image, x, y)) / (kLightShown - kDarkShown);
            };
            if (share > 0.0 && share < 1.0) {
                const double error = std::abs(estimate(mean) - share);
                meanError += error;
                worstError = std::max(worstError, error);
                singleError += std::abs(estimate(single) - share);
                ++edge;
            }
            // Two pixels clear of the edge: no sample of the pixel crosses it.
            const double distance = std::abs((x + 0.5) * kEdgeNx + (y + 0.5) * kEdgeNy - kEdgeC);
            if (distance > 2.0) {
                ++flat;
                const int diff = std::abs(int(mean.constScanLine(kHeight - 1 - y)[x * 3 + 1])
                                          - int(single.constScanLine(kHeight - 1 - y)[x * 3 + 1]));
                flatChanged += diff != 0;
                flatOff += diff > 1;
            }
        }
    ASSERT_GT(edge, kHeight);
    meanError /= edge;
    singleError /= edge;
    EXPECT_LE(meanError, 1.0 / kSamples) << "single frame: " << singleError;
    EXPECT_LE(worstError, 2.5 / kSamples);
    EXPECT_GT(singleError, 0.15) << "a single frame steps";
    std::printf("edge pixels %d: coverage error %.3f (worst %.3f), single frame %.3f; %d of %d clear pixels changed\n",
                edge, meanError, worstError, singleError, flatChanged, flat);
    EXPECT_EQ(flatOff, 0) << "of " << flat << " pixels clear of the edge";
    EXPECT_LE(flatChanged, flat / 50) << "of " << flat << " pixels clear of the edge";
}

// The mean changes nothing while the view moves: every frame after a change is the frame of
// accumulation off, anti-aliasing included, byte for byte; from the second resting frame on it is
// the mean, without FXAA.
TEST_F(Accumulation, AMovingViewShowsTheSingleFrame)
{
    Renderer &r = scene->renderer;
    const QVector3D a = SceneLayout::kStartPosition, b = a + QVector3D(0.19f, 0.0f, 0.0f);
    r.samples = 1;
    scene->setPose(a, 0, 0);
    const QImage singleA = frame();
    scene->setPose(b, 0, 0);
    const QImage singleB = frame();

    r.samples = 16;
    scene->setPose(a, 0, 0);
    EXPECT_EQ(frame(), singleA) << "first sample";
    EXPECT_NE(frame(), singleA) << "second sample: the mean";
    scene->setPose(b, 0, 0);
    EXPECT_EQ(frame(), singleB) << "after a move";
    scene->setPose(a, 0, 0);
    EXPECT_EQ(frame(), singleA) << "and back";
}

// Resting, the frames converge for N samples and then show the complete mean again without
// drawing: a change the counter does not watch (an object moved by hand) stays unseen until a
// change it does watch. A resize rebuilds the mean's target and starts again from one sample.
TEST_F(Accumulation, ARestingViewConvergesThenHoldsAndAResizeStartsAgain)
{
    Renderer &r = scene->renderer;
    r.samples = 1;
    const QImage single = frame();
    r.samples = 4;
    std::vector<QImage> frames;
    for (int i = 0; i < 4; ++i)
        frames.push_back(frame());
    EXPECT_EQ(frames[0], single);
    EXPECT_NE(frames[1], frames[0]);
    EXPECT_NE(frames[3], frames[2]);
    ASSERT_FALSE(r.sampleCounter.held());

    RenderObject &sphere = r.sphereGrid[60];
    const glm::mat4 placed = sphere.model;
    sphere.model[3][0] += 3.0f;
    EXPECT_EQ(frame(), frames[3]) << "held";
    EXPECT_TRUE(r.sampleCounter.held());
    EXPECT_EQ(frame(), frames[3]) << "still held";
    sphere.model = placed;

    scene->resize(kWidth, kHeight);
    EXPECT_EQ(frame(), single) << "first sample after the resize";
    EXPECT_EQ(r.sampleCounter.sample, 1u);
    scene->resize(kWidth / 2, kHeight / 2);
    const QImage small = frame();
    EXPECT_EQ(small.size(), QSize(kWidth / 2, kHeight / 2));
    EXPECT_EQ(r.sampleCounter.sample, 1u);
    EXPECT_NE(frame(), small) << "the mean at the new size";
    scene->resize(kWidth, kHeight);
}

} // namespace
