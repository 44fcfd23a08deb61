#pragma once

#include "gpu/Fbo.h"
#include "gpu/Texture.h"
#include "renderer/Renderer.h"
#include "texcontainer/TextureData.h"
#include "viewport/Camera.h"

#include <QImage>

#include <vector>

// The demonstration scene drawn without a window: the renderer targets an RGBA8 framebuffer of our
// own in place of the widget's, with the widget's camera set-up. Used by the frame-capture tool, the
// benchmark and the image tests, so they show what the application shows.
// Needs a current OpenGL context for its whole life.
class SceneCapture {
public:
    SceneCapture() = default;
    SceneCapture(const SceneCapture &) = delete;
    SceneCapture &operator=(const SceneCapture &) = delete;

    // Builds the target and sets the scene up; false when the renderer's set-up failed (logged).
    bool setup(int width, int height);
    // Camera at `position` looking along -Z, as the application starts, then turned by yaw
    // (degrees about world up, positive to the right) and pitch (degrees, positive up): CameraPose.
    void setPose(const QVector3D &position, float yawDegrees, float pitchDegrees);
    // The user's model alone in view, seen from the front-right and above: the camera looks at the
    // centre of its bounding sphere from the distance at which the sphere fits the narrower field of
    // view. False when the renderer has no model.
    bool frameModel();
    // New target size, as a window resize does it.
    void resize(int width, int height);
    // One frame, as the viewport draws it: while the view rests, one more sample of the renderer's
    // running mean, until it holds `renderer.samples`. With `sumHdr`, the HDR target of each sample
    // drawn is added for hdrMean().
    void drawFrame();

    // The displayed (tone-mapped, sRGB-encoded) image, top row first.
    QImage image() const;
    // Bytes of one read of the HDR target: a single read of a 16384² RGBA16F target is 2 GiB,
    // which Mesa's copy takes as a negative size.
    static constexpr std::size_t kReadBackBandBytes = 64u << 20;

    // The HDR target as RGBA16F, first row = OpenGL's row 0 (bottom), read in bands of rows of
    // at most `bandBytes` (at least one row).
    texcontainer::TextureData hdrImage(std::size_t bandBytes = kReadBackBandBytes) const;
    // As hdrImage, the mean of the HDR targets of the samples drawn since the mean last restarted
    // (with `sumHdr` on while they were drawn).
    texcontainer::TextureData hdrMean() const;

    Camera camera;
    Renderer renderer;
    bool sumHdr = false;

private:
    int width = 0;
    int height = 0;
    Texture color;
    Texture depth;
    Fbo target;
    std::vector<float> hdrSum;
    unsigned hdrSamples = 0;
};
