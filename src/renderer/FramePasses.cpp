#include "renderer/FramePasses.h"

#include "renderer/Renderer.h"

namespace {
using T = FrameTarget;
} // namespace

// clang-format off
const std::array<FramePass, 7> kFramePasses{{
    {"geometry", FrameTargets(), FrameTargets(T::Albedo, T::Normal, T::MatInfo, T::Depth),
     [](Renderer &r) { r.geometryPass(); }},
    {"light", FrameTargets(T::Albedo, T::Normal, T::MatInfo, T::Depth), FrameTargets(T::DiffuseLight, T::SpecularLight),
     [](Renderer &r) { r.lightPass(); }},
    {"combine", FrameTargets(T::Albedo, T::Normal, T::MatInfo, T::Depth, T::DiffuseLight, T::SpecularLight), FrameTargets(T::HdrColor),
     [](Renderer &r) { r.combinePass.draw(r.hdrFbo, r.size.width(), r.size.height()); }},
    {"depth_copy", FrameTargets(T::Depth), FrameTargets(T::HdrDepth),
     [](Renderer &r) { r.copyDepth(); }},
    {"skybox", FrameTargets(T::HdrDepth), FrameTargets(T::HdrColor),
     [](Renderer &r) { r.skyboxPass.draw(r.hdrFbo, r.size.width(), r.size.height(), r.environment(), r.environmentFaceSize(), r.view, r.proj); }},
    // Without anti-aliasing the tone map writes the output itself and the next row draws nothing.
    {"tonemap", FrameTargets(T::HdrColor), FrameTargets(T::Picture),
     [](Renderer &r) { r.tonemapPass.draw(r.antiAliasing == Renderer::AntiAliasing::Fxaa ? GLuint(r.fxaa.fbo.id) : r.defaultFbo,
                                          r.size.width(), r.size.height()); }},
    {"fxaa", FrameTargets(T::Picture, T::Depth), FrameTargets(T::Output),
     [](Renderer &r) { if (r.antiAliasing == Renderer::AntiAliasing::Fxaa) r.fxaa.draw(r.defaultFbo, r.size.width(), r.size.height()); }},
}};
// clang-format on

const FramePass *findFramePass(std::string_view name)
{
    for (const FramePass &pass : kFramePasses)
        if (name == pass.name)
            return &pass;
    return nullptr;
}
