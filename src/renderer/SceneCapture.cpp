/*
 * Draws the scene into a framebuffer of its own and reads the results back from the GPU. setup has
 * to run first, because it creates the framebuffer whose id the renderer takes as its output. Each
 * drawFrame then renders there and, on request, adds the HDR target to a sum on the CPU, from
 * which hdrMean makes its average.
 */
#include "renderer/SceneCapture.h"

#include "renderer/FrameImage.h"
#include "renderer/SceneLayout.h"
#include "viewport/CameraPose.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/trigonometric.hpp>

#include <glm/gtc/packing.hpp>

using namespace texcontainer;

bool SceneCapture::setup(int w, int h)
{
    width = w;
    height = h;
    color.createDynamic(w, h, 1, FORMAT_RGBA8_UNORM_PACK8, TARGET_2D, GL_NEAREST, GL_NEAREST, 0.0f, false);
    depth.createDynamic(w, h, 1, FORMAT_D24_UNORM_PACK32, TARGET_2D, GL_NEAREST, GL_NEAREST, 0.0f, false);
    target.attachTexture(&color);
    target.setDepthTexture(&depth);
    if (!target.create(false))
        return false;

    camera.fieldOfView = SceneLayout::kFieldOfView;
    camera.setPerspective(w, h, SceneLayout::kNearPlane, SceneLayout::kFarPlane);
    setPose(SceneLayout::kStartPosition, 0.0f, 0.0f);
    glViewport(0, 0, w, h);
    return renderer.setup(QSize(w, h), target.id);
}

void SceneCapture::setPose(const QVector3D &position, float yawDegrees, float pitchDegrees)
{
    CameraPose{position, yawDegrees, pitchDegrees}.apply(camera);
}

bool SceneCapture::frameModel()
{
    const Model *model = renderer.userModel.get();
    if (!model)
        return false;
    // All eight corners go through the transform, since a rotation can make any of them the
    // extreme one. The bits of `corner` pick the sides: 5 (binary 101) takes the largest x, the
    // smallest y and the largest z.
    const glm::mat4 &toWorld = model->model;
    glm::vec3 lo(INFINITY), hi(-INFINITY);
    for (int corner = 0; corner < 8; ++corner) {
        const glm::vec3 p(corner & 1 ? model->boundsMax.x : model->boundsMin.x,
                          corner & 2 ? model->boundsMax.y : model->boundsMin.y,
                          corner & 4 ? model->boundsMax.z : model->boundsMin.z);
        const glm::vec3 world = glm::vec3(toWorld * glm::vec4(p, 1.0f));
        lo = glm::min(lo, world);
        hi = glm::max(hi, world);
    }
    const glm::vec3 centre = 0.5f * (lo + hi);
    // Half the box's diagonal; the lower limit keeps the camera off the centre when the model is a
    // single point.
    const float radius = std::max(0.5f * glm::length(hi - lo), 1e-3f);
    // Half the narrower field of view, vertical or horizontal.
    const double halfVertical = glm::radians(double(SceneLayout::kFieldOfView)) / 2.0;
    // The aspect ratio scales the tangent of the half angle, not the angle: 30 degrees at 2:1
    // gives about 49, not 60.
    const double halfHorizontal = std::atan(std::tan(halfVertical) * double(width) / double(height));
    // Sine rather than tangent, because the outermost sight lines touch the sphere at a right
    // angle to its radius. A half angle of 30 degrees puts the eye two radii away.
    const float distance = radius / float(std::sin(std::min(halfVertical, halfHorizontal)));
    constexpr float kYaw = -35.0f, kPitch = -25.0f; // to the right of the front, above
    // The eye stands opposite to where it looks, hence the negated angles: the direction comes out
    // near (0.52, 0.42, 0.74).
    const float yaw = glm::radians(-kYaw), pitch = glm::radians(-kPitch);
    const glm::vec3 towardCamera(std::sin(yaw) * std::cos(pitch), std::sin(pitch), std::cos(yaw) * std::cos(pitch));
    const glm::vec3 eye = centre + distance * towardCamera;
    setPose(QVector3D(eye.x, eye.y, eye.z), kYaw, kPitch);
    return true;
}

void SceneCapture::resize(int w, int h)
{
    width = w;
    height = h;
    color.resize(w, h);
    depth.resize(w, h);
    target.resize();
    glViewport(0, 0, w, h);
    camera.setPerspective(w, h, SceneLayout::kNearPlane, SceneLayout::kFarPlane);
    renderer.resize(w, h, target.id);
}

void SceneCapture::drawFrame()
{
    renderer.render(camera);
    // A held frame brings no new sample; adding it would count the last one twice.
    if (!sumHdr || renderer.sampleCounter.held())
        return;
    const TextureData hdr = hdrImage();
    if (hdr.empty())
        return;
    const auto *halves = reinterpret_cast<const std::uint16_t *>(hdr.data(0, 0, 0));
    const std::size_t count = hdr.size() / sizeof(std::uint16_t);
    // Sample 1 means the mean has restarted, so the old sum is dropped and takes the target's
    // current size. With `samples` at 1 this happens on every frame.
    if (renderer.sampleCounter.sample <= 1) {
        hdrSum.assign(count, 0.0f);
        hdrSamples = 0;
    }
    for (std::size_t i = 0; i < count; ++i)
        hdrSum[i] += glm::unpackHalf1x16(halves[i]);
    ++hdrSamples;
}

TextureData SceneCapture::hdrMean() const
{
    TextureData mean(TARGET_2D, FORMAT_RGBA16_SFLOAT_PACK16, Extent{std::uint32_t(width), std::uint32_t(height), 1}, 1,
                     1, 1);
    // After a resize the sum keeps its old length until the next first sample, and must not be
    // written into an image of another size.
    if (mean.empty() || hdrSamples == 0 || hdrSum.size() * sizeof(std::uint16_t) != mean.size())
        return TextureData();
    auto *halves = reinterpret_cast<std::uint16_t *>(mean.data(0, 0, 0));
    for (std::size_t i = 0; i < hdrSum.size(); ++i)
        halves[i] = glm::packHalf1x16(hdrSum[i] / float(hdrSamples));
    return mean;
}

QImage SceneCapture::image() const
{
    return FrameImage::read(target.id, width, height);
}

TextureData SceneCapture::hdrImage(std::size_t bandBytes) const
{
    TextureData hdr(TARGET_2D, FORMAT_RGBA16_SFLOAT_PACK16, Extent{std::uint32_t(width), std::uint32_t(height), 1},
                    1, 1, 1);
    if (hdr.empty())
        return hdr;
    // Four half floats of two bytes each per pixel.
    const std::size_t rowBytes = std::size_t(width) * 8;
    // At a width of 16384 a row is 128 KiB, so the default band of 64 MiB holds 512 rows.
    const int bandRows = int(std::max<std::size_t>(1, bandBytes / rowBytes));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, renderer.hdrFbo.id);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    // Rows are written without padding, which the offsets counted in `rowBytes` rely on.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    for (int y = 0; y < height; y += bandRows)
        glReadPixels(0, y, width, std::min(bandRows, height - y), GL_RGBA, GL_HALF_FLOAT,
                     hdr.data(0, 0, 0) + std::size_t(y) * rowBytes);
    // Leaves the default framebuffer bound for reading, not the one bound before the call.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    return hdr;
}
