#pragma once

#include <QImage>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

class SceneCapture;

// The frame taken apart: each G-buffer channel, each light target, the HDR target and the displayed
// picture, read back from the renderer's own targets after a frame and encoded as a picture (top
// row first; encodings in docs/tools.md). Each view shows one of the frame's targets; they come in
// the order the frame's passes write them (kFramePasses). Needs the capture's context current.
class FrameViews {
public:
    enum class View : std::uint8_t {
        Final,
        Hdr,
        Albedo,
        Normal,
        Roughness,
        Metallic,
        Occlusion,
        Depth,
        DiffuseLight,
        SpecularLight,
    };
    static constexpr std::size_t kCount = 10;
    // Every view, by the pass that writes its target.
    static const std::vector<View> &all();

    // "final", "hdr", "albedo", ..., "specular-light".
    static const char *name(View view);
    static std::optional<View> find(const QString &name);
    // The names joined by ", ", for help and errors.
    static QString names();

    // RGB888 for the colour views, Grayscale8 for roughness, metallic and occlusion, Grayscale16
    // for depth.
    static QImage read(const SceneCapture &capture, View view);
};
