/*
 * Swaps program ids and uniform-location caches inside the renderer's own Shader objects, so its
 * draw code runs unchanged on cheaper programs. swapIn() needs a successful create() and records
 * each replacement in one list, which restore() unwinds. The list holds pointers, so those Shader
 * objects must outlive the swap.
 */
#include "PassThroughPrograms.h"

#include "assets/Material.h"
#include "renderer/Renderer.h"

PassThroughPrograms::~PassThroughPrograms()
{
    restore();
}

bool PassThroughPrograms::create()
{
    return geometry.create("data/shaders/bench/geometry.vert", "data/shaders/bench/geometry.frag")
        && fullscreen.create("data/shaders/postfx.vert", "data/shaders/bench/copy.frag");
}

void PassThroughPrograms::replace(Shader &shader, const Shader &with)
{
    // Locations belong to one linked program, so the cache moves out with the old id and starts
    // empty for the new one.
    saved.push_back({&shader, shader.program, std::move(shader.uniformLocations)});
    shader.program = with.program;
    shader.uniformLocations.clear();
}

void PassThroughPrograms::swapIn(Renderer &r)
{
    // Starting from the originals keeps a repeated swapIn() from stacking a second set of entries.
    restore();
    replace(r.dirLightShader, fullscreen);
    replace(r.combineShader, fullscreen);
    replace(r.tonemapShader, fullscreen);
    replace(r.fxaa.shader, fullscreen);
    replace(r.skyLight.skyLightShader, fullscreen);
    std::vector<Shader *> materials;
    for (RenderObject &sphere : r.sphereGrid)
        materials.push_back(sphere.material->shader.get());
    for (RenderObject *o : {&r.cerberus, &r.sphereGold, &r.sphereIron, &r.spherePlastic})
        if (o->material) // not the pistol when a model stands in its place
            materials.push_back(o->material->shader.get());
    if (r.userModel)
        for (Shader *shader : {&r.userModel->opaqueShader, &r.userModel->maskShader})
            if (shader->program)
                materials.push_back(shader);
    for (Shader *shader : materials) {
        bool seen = false; // shared materials appear more than once
        for (const Saved &s : saved)
            seen = seen || s.shader == shader;
        if (!seen)
            replace(*shader, geometry);
    }
}

void PassThroughPrograms::restore()
{
    // Newest first, so a shader saved twice would end with its oldest entry, the original.
    for (auto it = saved.rbegin(); it != saved.rend(); ++it) {
        it->shader->program = it->program;
        it->shader->uniformLocations = std::move(it->locations);
    }
    saved.clear();
}
