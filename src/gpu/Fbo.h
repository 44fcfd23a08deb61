#pragma once

#include "gpu/GlName.h"

#include <array>
#include <cstdint>

class Texture;

// The largest width or height a frame's targets and viewport take in the current context: the
// least of GL_MAX_TEXTURE_SIZE and GL_MAX_VIEWPORT_DIMS. Past it the targets are incomplete.
int maxFramebufferSide();

// One framebuffer object over up to eight colour textures and an optional depth texture.
// Configured first (attachTexture, setDepthTexture), then built once with create(); after the
// textures are resized, resize() rebuilds it around their new names.
class Fbo {
public:
    static constexpr std::uint32_t kMaxColorAttachments = 8;

    Fbo() = default;
    Fbo(const Fbo &) = delete;
    Fbo &operator=(const Fbo &) = delete;

    // Next colour attachment, in call order; refused (logged, false) once created, for a null or
    // compressed texture, or past eight.
    bool attachTexture(Texture *texture);
    // The one depth attachment; its format is not checked here (an unsuitable one makes create fail).
    bool setDepthTexture(Texture *texture);
    // Builds and checks the framebuffer; on success enables GL_FRAMEBUFFER_SRGB when `srgb` (it is
    // never disabled here) and binds framebuffer 0. An incomplete framebuffer stays bound.
    bool create(bool srgb);
    // Rebuilds under a new name from the textures' current names, complete or not (logged), and
    // counts as created; leaves framebuffer 0 bound. Before a successful create() it logs that
    // and builds all the same.
    void resize();
    void bind() const;

    FramebufferName id;
    std::uint32_t colorCount = 0;
    bool created = false;
    bool srgb = false;
    // Not owned: the owner keeps these alive while the Fbo refers to them.
    std::array<Texture *, kMaxColorAttachments> colorTextures{};
    Texture *depthTexture = nullptr;

private:
    bool canAttach(const Texture *texture) const;
    void buildAttachments() const;
    void finishBuild();
};
