#pragma once

#include "texcontainer/Format.h"

#include <array>
#include <cstddef>
#include <cstdint>

// The frame's render targets as one list, which set-up and resize both walk: each is a 2D texture
// of the frame's size with one level and nearest filtering, attached to one of the frame's
// framebuffers. The textures and framebuffers are the renderer's own records and members
// (Renderer::target, Renderer::framebuffer); the lists say what they are. A new target is a row
// here, an enumerator and its member.

// In set-up order, which is also the order resize rebuilds them in.
enum class FrameBuffer : std::uint8_t { GBuffer, Hdr, Light, AntiAliasing };

// In attachment order within each framebuffer. `Output` is the framebuffer the renderer is given
// (Renderer::defaultFbo), which it does not make: it has no row below.
enum class FrameTarget : std::uint8_t {
    Albedo,
    Normal,
    MatInfo,
    Depth,
    HdrColor,
    HdrDepth,
    DiffuseLight,
    SpecularLight,
    Picture, // the tone map's image, which the anti-aliasing filters into the output
    Mean, // a resting view's running mean of samples, display-linear (AccumulationPass)
    Output,
};

// What the output and the HDR target are cleared to: the background wherever nothing is drawn.
inline constexpr float kClearColor[4] = {0.196078f, 0.6f, 0.8f, 0.0f};

struct FrameBufferEntry {
    bool srgb; // Fbo::create's argument
    const char *failure; // set-up's log entry when the framebuffer is incomplete
};

struct FrameTargetEntry {
    enum class Attachment : std::uint8_t { Color, Depth }; // colours numbered in list order

    const char *name;
    texcontainer::Format format;
    Attachment attachment;
    FrameBuffer framebuffer;
};

inline constexpr std::array<FrameBufferEntry, 4> kFrameBuffers{{
    {true, "GBuffer creation failed"},
    {false, "HDR render target creation failed"},
    {false, "light buffer target creation failed"},
    {false, "anti-aliasing target creation failed"},
}};

// clang-format off
inline constexpr std::array<FrameTargetEntry, std::size_t(FrameTarget::Output)> kFrameTargets{{
    {"albedo",         texcontainer::FORMAT_RGBA8_SRGB_PACK8,       FrameTargetEntry::Attachment::Color, FrameBuffer::GBuffer},
    {"normal",         texcontainer::FORMAT_RGBA16_SFLOAT_PACK16,   FrameTargetEntry::Attachment::Color, FrameBuffer::GBuffer},
    {"matInfo",        texcontainer::FORMAT_RGBA8_UNORM_PACK8,      FrameTargetEntry::Attachment::Color, FrameBuffer::GBuffer},
    {"depth",          texcontainer::FORMAT_D24_UNORM_PACK32,       FrameTargetEntry::Attachment::Depth, FrameBuffer::GBuffer},
    {"hdr",            texcontainer::FORMAT_RGBA16_SFLOAT_PACK16,   FrameTargetEntry::Attachment::Color, FrameBuffer::Hdr},
    {"hdr-depth",      texcontainer::FORMAT_D24_UNORM_PACK32,       FrameTargetEntry::Attachment::Depth, FrameBuffer::Hdr},
    {"diffuse-light",  texcontainer::FORMAT_RG11B10_UFLOAT_PACK32,  FrameTargetEntry::Attachment::Color, FrameBuffer::Light},
    {"specular-light", texcontainer::FORMAT_RG11B10_UFLOAT_PACK32,  FrameTargetEntry::Attachment::Color, FrameBuffer::Light},
    // The output's own format, so that the anti-aliasing's copy to it is a plain copy of memory.
    {"picture",        texcontainer::FORMAT_RGBA8_UNORM_PACK8,      FrameTargetEntry::Attachment::Color, FrameBuffer::AntiAliasing},
    // Beside the picture, so that the tone map writes a first sample into both in one draw. Half
    // floats hold the mean of up to Renderer::kMaxSamples to a tenth of an 8-bit step.
    {"mean",           texcontainer::FORMAT_RGBA16_SFLOAT_PACK16,   FrameTargetEntry::Attachment::Color, FrameBuffer::AntiAliasing},
}};
// clang-format on

// A set of targets (what a pass reads or writes), one bit per FrameTarget.
class FrameTargets {
public:
    template <typename... T>
    constexpr explicit FrameTargets(T... targets) : bits((0u | ... | (1u << unsigned(targets))))
    {
    }
    constexpr bool contains(FrameTarget target) const { return (bits >> unsigned(target)) & 1u; }
    constexpr bool empty() const { return bits == 0; }
    constexpr FrameTargets with(FrameTarget target) const
    {
        FrameTargets more = *this;
        more.bits |= 1u << unsigned(target);
        return more;
    }

private:
    std::uint32_t bits;
};
