#pragma once

#include <QImage>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>

class SceneCapture;

// The frame taken apart: the displayed picture, the HDR target, each G-buffer channel and each
// light target, read back from the renderer's own targets after a frame and encoded as a picture
// (top row first; encodings in docs/tools.md). Needs the capture's context current.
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
    static constexpr std::array<View, kCount> kAll = {
        View::Final,    View::Hdr,       View::Albedo, View::Normal,       View::Roughness,
        View::Metallic, View::Occlusion, View::Depth,  View::DiffuseLight, View::SpecularLight};

    // "final", "hdr", "albedo", ..., "specular-light".
    static const char *name(View view);
    static std::optional<View> find(const QString &name);
    // The names joined by ", ", for help and errors.
    static QString names();

    // RGB888 for the colour views, Grayscale8 for roughness, metallic and occlusion, Grayscale16
    // for depth.
    static QImage read(const SceneCapture &capture, View view);
};
