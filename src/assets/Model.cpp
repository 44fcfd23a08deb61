/*
 * Turns an imported model into OpenGL objects once, then draws it each frame. create() uploads the
 * textures with mip chains built on the CPU, records one surface per material, builds the meshes
 * and a sorted list of draws, and compiles the programs last. draw() walks that list and changes
 * program, material or winding only where neighbouring entries differ, so its economy rests on the
 * sort done in create(). Surfaces and draws hold plain pointers into textures and meshes that the
 * Model owns, and the import's large arrays are emptied along the way.
 */
#include "assets/Model.h"

#include "envmap/Parallel.h"

#include "assets/ModelImport.h"
#include "gpu/TextureInputs.h"
#include "texcontainer/Srgb.h"
#include "texcontainer/TextureData.h"

#include <glad/gl.h>

#include <QDebug>

#include <glm/gtc/type_ptr.hpp>
#include <glm/matrix.hpp>

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

using namespace texcontainer;

namespace {

// Level 0 from the image (row 0 at t = 0) and every smaller level down to 1 x 1, each texel the
// mean of the 2 x 2 above it (an odd last row or column folds into its neighbour's); colour in
// linear light when `srgb`, alpha and linear data as stored.
TextureData mipChain(const QImage &image, bool srgb)
{
    const std::uint32_t w = std::uint32_t(image.width()), h = std::uint32_t(image.height());
    std::uint32_t levels = 1;
    // Counts halvings of the longer side until nothing is left: for 5 x 3, 5 >> 1 = 2, 5 >> 2 = 1
    // and 5 >> 3 = 0 give 3 levels.
    while ((std::max(w, h) >> levels) > 0)
        ++levels;
    TextureData data(TARGET_2D, FORMAT_RGBA8_UNORM_PACK8, Extent{w, h, 1}, 1, 1, levels);
    if (data.empty())
        return data;
    // Expects four bytes per pixel in r, g, b, a order, which ModelImport ensures by converting
    // each image to RGBA8888.
    for (std::uint32_t y = 0; y < h; ++y)
        std::copy_n(image.constScanLine(int(y)), std::size_t(w) * 4, data.data(0, 0, 0) + std::size_t(y) * w * 4);

    // A byte has just 256 values, so the sRGB curve is evaluated once for each instead of four
    // times per texel and channel.
    std::array<float, 256> decode{};
    for (int i = 0; i < 256; ++i)
        decode[std::size_t(i)] = srgb ? srgbToLinear(float(i) / 255.0f) : float(i) / 255.0f;
    for (std::uint32_t level = 1; level < levels; ++level) {
        const Extent above = data.extent(level - 1), here = data.extent(level);
        const std::uint8_t *src = data.data(0, 0, level - 1);
        std::uint8_t *dst = data.data(0, 0, level);
        for (std::uint32_t y = 0; y < here.y; ++y)
            for (std::uint32_t x = 0; x < here.x; ++x)
                for (std::uint32_t c = 0; c < 4; ++c) {
                    float sum = 0.0f;
                    for (std::uint32_t dy = 0; dy < 2; ++dy)
                        for (std::uint32_t dx = 0; dx < 2; ++dx) {
                            // The clamp covers a side that has already shrunk to 1: x = 0 and dx =
                            // 1 give min(1, 0) = 0, so the single column counts twice and the
                            // division by 4 still holds.
                            const std::uint32_t sx = std::min(2 * x + dx, above.x - 1);
                            const std::uint32_t sy = std::min(2 * y + dy, above.y - 1);
                            const std::uint8_t byte = src[(std::size_t(sy) * above.x + sx) * 4 + c];
                            sum += c < 3 ? decode[byte] : float(byte) / 255.0f;
                        }
                    const float mean = sum / 4.0f;
                    // Encoding comes after averaging: two black and two white texels have a linear
                    // mean of 0.5, stored as about 188 in sRGB, where averaging the bytes would
                    // give a darker 128.
                    const float stored = c < 3 && srgb ? linearToSrgb(mean) : mean;
                    dst[(std::size_t(y) * here.x + x) * 4 + c] = std::uint8_t(std::lround(stored * 255.0f));
                }
    }
    return data;
}

// The one list of sampler names serves both create(), which assigns the texture units, and draw(),
// which binds the textures, so the two agree on names and order.
std::array<TextureInput, 4> surfaceInputs(const Model::Surface &s)
{
    return {{{"baseColorMap", s.baseColor},
             {"metallicRoughnessMap", s.metallicRoughness},
             {"normalMap", s.normal},
             {"occlusionMap", s.occlusion}}};
}

} // namespace

// Appends to its vectors without clearing them, so it expects a fresh Model. After a false return
// the Model may be partly filled.
bool Model::create(ModelImport &import, float maxAnisotropy)
{
    path = import.path;
    boundsMin = import.boundsMin;
    boundsMax = import.boundsMax;

    // Made before any material, because the lambda below hands out its address; that address holds
    // since a Model cannot be copied.
    if (!white.createDynamic(1, 1, 1, FORMAT_RGBA8_UNORM_PACK8, TARGET_2D, GL_NEAREST, GL_NEAREST, 0.0f, false))
        return false;
    const std::uint8_t opaqueWhite[4] = {255, 255, 255, 255};
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, opaqueWhite);

    // Each image once per use: sRGB for base colour, linear for the rest, with its wrap modes.
    std::map<std::tuple<int, bool, std::uint32_t, std::uint32_t>, const Texture *> made;
    // Points `out` at the texture for a slot: the white one when the slot is empty, an earlier one
    // when the key repeats, else a new upload. False means the upload failed.
    const auto texture = [&](const ModelTexture &slot, bool srgb, const Texture *&out) {
        if (slot.image < 0) {
            out = &white;
            return true;
        }
        const auto key = std::make_tuple(slot.image, srgb, slot.wrapS, slot.wrapT);
        if (const auto found = made.find(key); found != made.end()) {
            out = found->second;
            return true;
        }
        const QImage &image = import.images[std::size_t(slot.image)];
        LoadResult read;
        read.texture = mipChain(image, srgb);
        // An empty chain is passed on with its reason, so this failure leaves through the same
        // check as a failed upload.
        if (read.texture.empty())
            read.error = "no memory for its mipmap chain";
        auto made_ = std::make_unique<Texture>();
        const std::string name = path + " (image " + std::to_string(slot.image) + ")";
        if (!made_->loadFromData(std::move(read), name.c_str(), srgb, GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, maxAnisotropy,
                                 false, TARGET_2D))
            return false;
        // These calls act on whichever texture is bound, so they have to follow the load directly.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GLint(slot.wrapS));
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GLint(slot.wrapT));
        // The pointer is taken before ownership moves to `textures`; it stays valid as that vector
        // grows, since only the unique_ptr moves.
        out = made_.get();
        made.emplace(key, out);
        textures.push_back(std::move(made_));
        return true;
    };

    bool anyMask = false;
    for (const ModelMaterial &m : import.materials) {
        Surface s;
        if (!texture(m.baseColor, true, s.baseColor) || !texture(m.metallicRoughness, false, s.metallicRoughness)
            || !texture(m.normal, false, s.normal) || !texture(m.occlusion, false, s.occlusion))
            return false;
        s.baseColorFactor = m.baseColorFactor;
        s.metallicFactor = m.metallicFactor;
        s.roughnessFactor = m.roughnessFactor;
        s.normalScale = m.normal.image >= 0 ? m.normalScale : 0.0f;
        s.occlusionStrength = m.occlusionStrength;
        s.alphaCutoff = m.alphaCutoff;
        s.mask = m.alpha == ModelMaterial::Alpha::Mask;
        s.doubleSided = m.doubleSided;
        anyMask = anyMask || s.mask;
        // Pushed in material order, so a primitive's material number is also its index into
        // `surfaces`.
        surfaces.push_back(s);
    }
    import.images.clear();
    import.images.shrink_to_fit();

    // The primitives' levels of detail side by side, each chain on one thread (no OpenGL there).
    std::vector<LevelChain> chains(import.primitives.size());
    // `chains` has its full size beforehand and call i writes entry i alone, so the threads need
    // no lock.
    envmap::parallelFor(int(chains.size()), [&](int i) {
        const ModelPrimitive &p = import.primitives[std::size_t(i)];
        chains[std::size_t(i)] = buildLevelChain(p.vertices, p.indices, false);
    });
    for (std::size_t i = 0; i < import.primitives.size(); ++i) {
        ModelPrimitive &p = import.primitives[i];
        primitives.push_back(std::make_unique<Mesh>());
        primitives.back()->create(p.vertices, p.indices, chains[i]);
        chains[i] = {};
        // Released as soon as it is on the GPU.
        std::vector<MeshVertex>().swap(p.vertices);
        // Swapping with an empty temporary gives the memory back, where clear() would keep the
        // capacity. Afterwards the import's triangleCount() is 0.
        std::vector<std::uint32_t>().swap(p.indices);
    }
    for (const ModelInstance &instance : import.instances) {
        const std::uint32_t surface = import.primitives[instance.primitive].material;
        // Instances of one primitive share its mesh. A transform scaling x by -1 has determinant
        // -1 and is marked mirrored.
        draws.push_back({primitives[instance.primitive].get(), surface, instance.transform,
                         glm::determinant(glm::mat3(instance.transform)) < 0.0f});
    }
    // False sorts before true, so opaque surfaces come first: with surface 0 masked and 1 and 2
    // opaque, the order is 1, 2, 0. Draws of one surface keep their import order.
    std::stable_sort(draws.begin(), draws.end(), [&](const Draw &a, const Draw &b) {
        return std::make_pair(surfaces[a.surface].mask, a.surface) < std::make_pair(surfaces[b.surface].mask, b.surface);
    });

    // Without a masked material the second program is not built; the loop below skips it and
    // draw() never selects it.
    if (!opaqueShader.create("data/shaders/geometry.vert", "data/shaders/geometry_model.frag")
        || (anyMask && !maskShader.create("data/shaders/geometry.vert", "data/shaders/geometry_model_mask.frag")))
        return false;
    // Its textures are null, as only the sampler names matter here. Unit assignments stay with the
    // program, so draw() need not repeat them.
    const Surface any;
    for (Shader *shader : {&opaqueShader, &maskShader}) {
        if (!shader->program)
            continue;
        glUseProgram(shader->program);
        assignTextureUnits(*shader, surfaceInputs(any));
    }
    glUseProgram(0);

    if (import.blendDrawnOpaque)
        qDebug() << "Model material drawn opaque, alphaMode BLEND: " << path.c_str();
    return true;
}

std::int64_t Model::draw(const float *proj, const float *view, const DetailView *detail)
{
    const glm::mat4 &placement = model;
    std::int64_t triangles = 0;
    Shader *current = nullptr;
    // Matches no surface index, so the first draw sets its material.
    std::uint32_t bound = ~0u;
    // Mirrors the OpenGL state assumed on entry, so that calls are made only on a change.
    bool culling = true, clockwise = false;
    for (const Draw &d : draws) {
        const Surface &s = surfaces[d.surface];
        Shader &shader = s.mask ? maskShader : opaqueShader;
        if (&shader != current) {
            glUseProgram(shader.program);
            shader.setMat4("proj", proj);
            shader.setMat4("view", view);
            current = &shader;
            // Uniform values belong to a program, so the material has to be set again after a
            // switch.
            bound = ~0u;
        }
        if (d.surface != bound) {
            bindTextureInputs(surfaceInputs(s));
            shader.setVec4("baseColorFactor", glm::value_ptr(s.baseColorFactor));
            shader.setFloat("metallicFactor", s.metallicFactor);
            shader.setFloat("roughnessFactor", s.roughnessFactor);
            shader.setFloat("normalScale", s.normalScale);
            shader.setFloat("occlusionStrength", s.occlusionStrength);
            if (s.mask)
                shader.setFloat("alphaCutoff", s.alphaCutoff);
            // Equality means the state is wrong: double-sided with culling on, or single-sided
            // with it off.
            if (s.doubleSided == culling) {
                culling = !s.doubleSided;
                culling ? glEnable(GL_CULL_FACE) : glDisable(GL_CULL_FACE);
            }
            bound = d.surface;
        }
        // Tested for each draw, outside the surface block, because two nodes can share a material
        // while only one is mirrored.
        if (d.mirrored != clockwise) {
            clockwise = d.mirrored;
            glFrontFace(clockwise ? GL_CW : GL_CCW);
        }
        const glm::mat4 toWorld = placement * d.transform;
        shader.setMat4("model", glm::value_ptr(toWorld));
        triangles += d.mesh->draw(detail ? selectLevel(*d.mesh, glm::value_ptr(toWorld), *detail) : 0);
    }
    // The next call again starts from culling on and counter-clockwise fronts, so whatever the
    // last draw left changed is put back.
    if (!culling)
        glEnable(GL_CULL_FACE);
    if (clockwise)
        glFrontFace(GL_CCW);
    return triangles;
}
