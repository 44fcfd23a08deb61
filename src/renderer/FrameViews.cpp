/*
 * Reads the renderer's targets back after a frame and turns each into an 8-bit or 16-bit picture.
 * `kViews` ties a view's name to a target; all() orders the views by walking the pass table, and
 * find() and names() go through that order. read() picks the conversion: float targets go through
 * readFloats(), byte targets through byteImage(), and both paths put OpenGL's row 0 at the bottom
 * of the image. The final picture comes from the capture instead.
 */
#include "renderer/FrameViews.h"

#include "gpu/TextureReadback.h"
#include "renderer/FramePasses.h"
#include "renderer/SceneCapture.h"
#include "texcontainer/Srgb.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

using namespace texcontainer;

namespace {

using View = FrameViews::View;

struct ViewEntry {
    const char *name;
    FrameTarget target;
};

// By View.
// clang-format off
constexpr std::array<ViewEntry, FrameViews::kCount> kViews{{
    {"final",          FrameTarget::Output},
    {"hdr",            FrameTarget::HdrColor},
    {"albedo",         FrameTarget::Albedo},
    {"normal",         FrameTarget::Normal},
    {"roughness",      FrameTarget::MatInfo},
    {"metallic",       FrameTarget::MatInfo},
    {"occlusion",      FrameTarget::MatInfo},
    {"depth",          FrameTarget::Depth},
    {"diffuse-light",  FrameTarget::DiffuseLight},
    {"specular-light", FrameTarget::SpecularLight},
}};
// clang-format on

// A texture read back as floats, four channels a texel, OpenGL's row 0 first.
struct FloatTexels {
    int width = 0, height = 0;
    std::vector<float> values;

    const float *texel(int x, int glRow) const { return values.data() + (std::size_t(glRow) * width + x) * 4; }
};

// Reads `texture` in `format`, which must hold `channels` 32-bit floats a texel, and widens it to
// four; the unfilled channels stay 0. A failed read gives 0 x 0, from which the callers make a
// null QImage.
FloatTexels readFloats(const Texture &texture, Format format, int channels)
{
    const TextureData data = readTexture(texture, format);
    if (data.empty())
        return {};
    FloatTexels t{int(data.extent(0).x), int(data.extent(0).y), {}};
    const std::size_t count = std::size_t(t.width) * t.height;
    const auto *source = reinterpret_cast<const float *>(data.data(0, 0, 0));
    t.values.assign(count * 4, 0.0f);
    for (std::size_t i = 0; i < count; ++i) // a single channel (depth) goes to the first of four
        std::memcpy(&t.values[i * 4], source + i * channels, sizeof(float) * std::size_t(channels));
    return t;
}

// Rounds to nearest: 0.5 gives 127.5 and so 128. Values outside [0, 1] are clamped first, as they
// would not fit a byte.
std::uint8_t toByte(float unit) { return std::uint8_t(std::lround(std::clamp(unit, 0.0f, 1.0f) * 255.0f)); }

// The red, green and blue of a float texture, each value mapped to [0, 1] by `encode`, rounded to 8 bits.
template <typename Encode>
QImage colourImage(const Texture &texture, Encode encode)
{
    const FloatTexels t = readFloats(texture, FORMAT_RGBA32_SFLOAT_PACK32, 4);
    QImage image(t.width, t.height, QImage::Format_RGB888);
    for (int y = 0; y < t.height; ++y) {
        uchar *line = image.scanLine(y);
        for (int x = 0; x < t.width; ++x)
            for (int c = 0; c < 3; ++c)
                line[x * 3 + c] = toByte(encode(t.texel(x, t.height - 1 - y)[c]));
    }
    return image;
}

// Linear radiance times `scale`, clamped to [0, 1], sRGB-encoded.
QImage radianceImage(const Texture &texture, float scale)
{
    return colourImage(texture, [scale](float v) { return linearToSrgb(v * scale); });
}

// Components in [-1, 1] map to [0, 1]: -1 gives byte 0, 0 gives 128 and 1 gives 255.
QImage normalImage(const Texture &texture)
{
    return colourImage(texture, [](float v) { return v * 0.5f + 0.5f; });
}

// The stored bytes as they are: channels [first, first + count) of an RGBA8 texture.
QImage byteImage(const Texture &texture, Format format, int first, int count)
{
    const TextureData bytes = readTexture(texture, format);
    if (bytes.empty())
        return {};
    const int w = int(bytes.extent(0).x), h = int(bytes.extent(0).y);
    QImage image(w, h, count == 1 ? QImage::Format_Grayscale8 : QImage::Format_RGB888);
    for (int y = 0; y < h; ++y) {
        // Source rows are four bytes a texel with no padding between them, taken from the last to
        // the first. The output row comes from scanLine() because QImage pads its rows to four
        // bytes.
        const std::uint8_t *row = bytes.data(0, 0, 0) + std::size_t(h - 1 - y) * w * 4;
        uchar *line = image.scanLine(y);
        for (int x = 0; x < w; ++x)
            std::memcpy(line + x * count, row + x * 4 + first, std::size_t(count));
    }
    return image;
}

// Window depth to the eye distance through the frame's projection, then (distance - near) / (far - near).
QImage depthImage(const Texture &texture, const glm::mat4 &proj)
{
    const FloatTexels t = readFloats(texture, FORMAT_D32_SFLOAT_PACK32, 1);
    const float p22 = proj[2][2], p32 = proj[3][2];
    // The projection's two depth terms solved for its planes. With near 1 and far 3, p22 is -2 and
    // p32 is -3, giving -3 / -3 = 1 and -3 / -1 = 3. The sample jitter shifts x and y alone, so
    // this holds for a jittered `proj` too.
    const float nearPlane = p32 / (p22 - 1.0f), farPlane = p32 / (p22 + 1.0f);
    QImage image(t.width, t.height, QImage::Format_Grayscale16);
    for (int y = 0; y < t.height; ++y) {
        auto *line = reinterpret_cast<std::uint16_t *>(image.scanLine(y));
        for (int x = 0; x < t.width; ++x) {
            const float ndc = t.texel(x, t.height - 1 - y)[0] * 2.0f - 1.0f;
            // Inverts the perspective divide. With those planes a depth of 0.75 is NDC 0.5 and
            // distance -3 / -1.5 = 2, half way between them, stored as 32768.
            const float distance = p32 / (ndc + p22);
            const float linear = std::clamp((distance - nearPlane) / (farPlane - nearPlane), 0.0f, 1.0f);
            line[x] = std::uint16_t(std::lround(linear * 65535.0f));
        }
    }
    return image;
}

} // namespace

const char *FrameViews::name(View view) { return kViews[std::size_t(view)].name; }

const std::vector<View> &FrameViews::all()
{
    static const std::vector<View> order = [] {
        std::vector<View> views;
        FrameTargets shown;
        for (const FramePass &pass : kFramePasses)
            for (std::size_t t = 0; t <= std::size_t(FrameTarget::Output); ++t) {
                const FrameTarget target = FrameTarget(t);
                if (!pass.outputs.contains(target) || shown.contains(target))
                    continue;
                // A target counts at the first pass that writes it: the HDR colour is placed by
                // "combine", not again by "skybox". One target can yield several views, as MatInfo
                // does, while Picture and Mean yield none.
                shown = shown.with(target);
                for (std::size_t v = 0; v < kCount; ++v)
                    if (kViews[v].target == target)
                        views.push_back(View(v));
            }
        return views;
    }();
    return order;
}

std::optional<FrameViews::View> FrameViews::find(const QString &text)
{
    for (View view : all())
        if (text == name(view))
            return view;
    return std::nullopt;
}

QString FrameViews::names()
{
    QStringList list;
    for (View view : all())
        list << name(view);
    return list.join(", ");
}

QImage FrameViews::read(const SceneCapture &capture, View view)
{
    const Renderer &r = capture.renderer;
    switch (view) {
    case View::Final:
        return capture.image();
    case View::Hdr:
        return radianceImage(r.hdrColor, Renderer::kExposure);
    case View::Albedo:
        return byteImage(r.gBuffer.albedo, FORMAT_RGBA8_SRGB_PACK8, 0, 3);
    case View::Normal:
        return normalImage(r.gBuffer.normal);
    // matInfo holds roughness in red, metallic in green and occlusion in blue, so the three views
    // copy bytes 0, 1 and 2.
    case View::Roughness:
        return byteImage(r.gBuffer.matInfo, FORMAT_RGBA8_UNORM_PACK8, 0, 1);
    case View::Metallic:
        return byteImage(r.gBuffer.matInfo, FORMAT_RGBA8_UNORM_PACK8, 1, 1);
    case View::Occlusion:
        return byteImage(r.gBuffer.matInfo, FORMAT_RGBA8_UNORM_PACK8, 2, 1);
    case View::Depth:
        return depthImage(r.gBuffer.depth, r.proj);
    case View::DiffuseLight:
        return radianceImage(r.lightBuffer.diffuse, 1.0f);
    case View::SpecularLight:
        return radianceImage(r.lightBuffer.specular, 1.0f);
    }
    // Reached only by a value outside the enumeration.
    return {};
}
