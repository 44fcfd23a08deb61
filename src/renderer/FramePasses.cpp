#include "renderer/FramePasses.h"

#include "renderer/Renderer.h"

namespace {
using T = FrameTarget;
} // namespace

// clang-format off
const std::array<FramePass, 8> kFramePasses{{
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
    // A single frame without anti-aliasing: the tone map writes the output itself and the next two
    // rows draw nothing. A resting view's sample goes into the mean (Renderer::tonemap).
    {"tonemap", FrameTargets(T::HdrColor), FrameTargets(T::Picture, T::Mean),
     [](Renderer &r) { r.tonemap(); }},
    {"fxaa", FrameTargets(T::Picture, T::Depth), FrameTargets(T::Output),
     [](Renderer &r) { if (r.antiAliasing == Renderer::AntiAliasing::Fxaa && !r.showsMean()) r.fxaa.draw(r.defaultFbo, r.size.width(), r.size.height()); }},
    // The one row a frame whose mean is complete draws (Renderer::render).
    {"accumulation", FrameTargets(T::Mean), FrameTargets(T::Output),
     [](Renderer &r) { if (r.showsMean()) r.accumulation.draw(r.defaultFbo, r.size.width(), r.size.height()); }},
}};
// clang-format on

const FramePass *findFramePass(std::string_view name)
{
    for (const FramePass &pass : kFramePasses)
        if (name == pass.name)
            return &pass;
    return nullptr;
}
