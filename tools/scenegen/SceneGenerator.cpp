/*
 * Bakes the scene's assets one at a time and writes each below the output folder. generateScene
 * computes an asset in memory, passes it to Writer and stops at the first failure, so files
 * written before it stay on disk. Textures are encoded into a container first and then go through
 * the same byte-writing step as the meshes. generatedFiles repeats the sequence as a list of
 * paths, so an asset outside kSphereSets has to be added in both places, at the same position.
 */
#include "SceneGenerator.h"

#include "envmap/HdrCubeMap.h"
#include "MeshData.h"
#include "NightEnvironment.h"
#include "ParkEnvironment.h"
#include "Raygun.h"
#include "SphereMaterials.h"
#include "SphereMesh.h"
#include "TextureEncoding.h"

#include "texcontainer/OutputFiles.h"
#include "texcontainer/Writer.h"

#include <chrono>
#include <cstdio>
#include <filesystem>

namespace scenegen {
using envmap::HdrCubeMap;

namespace {

constexpr int kEnvironmentSize = 512;

const char *const kPark = "data/textures/park_cubemap.ktx";
const char *const kNight = "data/textures/sky_night_hdr.dds";
const char *const kSphere = "data/meshes/sphere.glb";
const char *const kRaygun = "data/meshes/raygun.glb";

// extension picks the container and colourAndComposite the texel format, independently of each
// other: the raygun pairs Bc1 with .ktx. The normal map ignores colourAndComposite.
struct MaterialSet {
    const char *name;
    SurfacePoint (*surface)(glm::vec3);
    TextureStorage colourAndComposite;
    const char *extension;
};
const MaterialSet kSphereSets[] = {
    {"gold", hammeredGold, TextureStorage::Rgba8, ".ktx"},
    {"rusted_iron", rustedIron, TextureStorage::Bc1, ".dds"},
    {"plastic", mouldedPlastic, TextureStorage::Rgba8, ".ktx"},
};

std::string texturePath(const char *set, const char *map, const char *extension)
{
    return std::string("data/textures/") + set + "_" + map + extension;
}

class Writer {
public:
    Writer(std::string dir, const std::function<void(const std::string &)> &progress)
        : root(std::move(dir)), report(progress)
    {
    }

    bool bytes(const std::string &path, const void *data, size_t size, std::string &error)
    {
        const std::filesystem::path full = std::filesystem::path(root) / path;
        std::error_code ec;
        std::filesystem::create_directories(full.parent_path(), ec);
        // Through a temporary file: a failed write leaves no half file that a later build takes as done.
        std::string why;
        if (!texcontainer::writeFileAtomically(full.string(), data, size, why)) {
            error = "cannot write " + why;
            return false;
        }
        // The time runs from the previous file's report, or from construction for the first file,
        // so it covers computing the asset as well as writing it.
        const auto now = std::chrono::steady_clock::now();
        char line[256];
        std::snprintf(line, sizeof line, "scenegen: %-44s %9.1f KiB %6.2f s", path.c_str(), double(size) / 1024.0,
                      std::chrono::duration<double>(now - last).count());
        last = now;
        report(line);
        return true;
    }

    bool texture(const std::string &path, const texcontainer::TextureData &t, std::string &error)
    {
        // The length test keeps size() - 4 from wrapping round on a short path. A path that does
        // not end in .dds is written as KTX.
        const bool dds = path.size() > 4 && path.compare(path.size() - 4, 4, ".dds") == 0;
        const std::vector<uint8_t> file = dds ? texcontainer::saveDds(t) : texcontainer::saveKtx(t);
        if (file.empty()) {
            error = "cannot encode " + path;
            return false;
        }
        return bytes(path, file.data(), file.size(), error);
    }

private:
    std::string root;
    // A reference, not a copy: the caller's function must outlive the Writer, and it must hold a
    // target, since calling an empty std::function throws.
    const std::function<void(const std::string &)> &report;
    std::chrono::steady_clock::time_point last = std::chrono::steady_clock::now();
};

template <typename Environment> texcontainer::TextureData renderEnvironment(const Environment &env, bool points)
{
    HdrCubeMap map(kEnvironmentSize);
    map.render([&](glm::vec3 d) { return env.radiance(d); },
               [&](glm::vec3 d, float texel) { return env.samples(d, texel); });
    // points matters only for NightEnvironment. The compile-time test drops the call for other
    // types, so they need no addPointLights.
    if constexpr (std::is_same_v<Environment, NightEnvironment>)
        if (points)
            env.addPointLights(map);
    // Comes after the point lights so that the smaller levels are built from a map that has them.
    map.buildMipChain();
    return map.encode(texcontainer::FORMAT_RGBA16_SFLOAT_PACK16);
}

// Albedo, normal and composite maps with full mip chains; normal maps stay 8-bit per channel
// (block compression would cost them their third channel or their smoothness).
bool writeMaterial(Writer &out, const char *name, const char *extension, MaterialImages maps, TextureStorage storage,
                   std::string &error)
{
    // The pointers reach into the by-value maps. The struct is const but the images it points to
    // are not, so the loop can move each one out, once, instead of copying it.
    const struct {
        const char *map;
        Image *image;
        TextureKind kind;
        TextureStorage storage;
    } outputs[] = {{"albedo", &maps.albedo, TextureKind::Colour, storage},
                   {"normal", &maps.normal, TextureKind::Normal, TextureStorage::Rgba8},
                   {"composite", &maps.composite, TextureKind::Linear, storage}};
    for (const auto &o : outputs) {
        const texcontainer::TextureData t = encodeTexture(mipChain(std::move(*o.image), o.kind), o.kind, o.storage);
        if (!out.texture(texturePath(name, o.map, extension), t, error))
            return false;
    }
    return true;
}

} // namespace

// Built on the first call and kept for the life of the program, so the reference stays valid.
// Three fixed paths, nine sphere maps, the raygun mesh and its three maps make 16 entries.
const std::vector<std::string> &generatedFiles()
{
    static const std::vector<std::string> files = [] {
        std::vector<std::string> f{kPark, kNight, kSphere};
        for (const MaterialSet &set : kSphereSets)
            for (const char *map : {"albedo", "normal", "composite"})
                f.push_back(texturePath(set.name, map, set.extension));
        f.push_back(kRaygun);
        for (const char *map : {"albedo", "normal", "composite"})
            f.push_back(texturePath("raygun", map, ".ktx"));
        return f;
    }();
    return files;
}

bool generateScene(const std::string &outputDir, const std::function<void(const std::string &)> &progress,
                   std::string &error)
{
    Writer out(outputDir, progress);
    if (!out.texture(kPark, renderEnvironment(ParkEnvironment(kEnvironmentSize), false), error))
        return false;
    if (!out.texture(kNight, renderEnvironment(NightEnvironment(kEnvironmentSize), true), error))
        return false;

    const std::string sphere = toGlb(welded(buildSphere(kSphereSegments, kSphereRings)), "sphere");
    if (!out.bytes(kSphere, sphere.data(), sphere.size(), error))
        return false;

    for (const MaterialSet &set : kSphereSets)
        if (!writeMaterial(out, set.name, set.extension, bakeSphereMaterial(set.surface), set.colourAndComposite, error))
            return false;

    HardSurfaceBuilder raygun;
    // Has to run before the mesh is read or the atlas baked: it fills the builder that both use,
    // and its density is handed on to the baking.
    const float density = buildRaygun(raygun);
    const std::string glb = toGlb(welded(raygun.mesh()), "raygun");
    if (!out.bytes(kRaygun, glb.data(), glb.size(), error))
        return false;
    return writeMaterial(out, "raygun", ".ktx", bakeRaygunAtlas(raygun, density), TextureStorage::Bc1, error);
}

} // namespace scenegen
