#pragma once

// A float RGB cube map with a full mip chain, in OpenGL face order (CubeMapLayout.h).

#include "texcontainer/TextureData.h"

#include <glm/vec3.hpp>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace envmap {

class HdrCubeMap {
public:
    // Radiance arriving from a unit direction.
    using Radiance = std::function<glm::vec3(glm::vec3 direction)>;
    // Samples per axis for the texel around a unit direction whose edge spans texelAngle radians.
    using SampleCount = std::function<int(glm::vec3 direction, float texelAngle)>;

    explicit HdrCubeMap(int size);
    HdrCubeMap(const HdrCubeMap &) = delete;
    HdrCubeMap &operator=(const HdrCubeMap &) = delete;
    HdrCubeMap(HdrCubeMap &&) = default;

    int size(int level = 0) const { return sizes[level]; }
    int levelCount() const { return int(sizes.size()); }

    glm::vec3 &texel(int face, int level, int x, int y) { return images[face][level][y * sizes[level] + x]; }
    const glm::vec3 &texel(int face, int level, int x, int y) const
    {
        return images[face][level][y * sizes[level] + x];
    }

    // Fills level 0 with the mean radiance over a stratified grid of directions in each texel.
    void render(const Radiance &radiance, const SampleCount &samples);
    // Adds energy (radiance times solid angle) arriving from one direction to level 0, spread
    // bilinearly over the nearest texels of its face.
    void splat(glm::vec3 direction, glm::vec3 energy);
    // Levels from `first` on as 2x2 box averages of the level above.
    void buildMipChain(int first = 1);

    // Every face and level in one of the formats below (alpha 1 where the format has one), rows
    // from t = 0; empty for any other format.
    texcontainer::TextureData encode(texcontainer::Format format) const;
    // FORMAT_RGBA16_SFLOAT_PACK16, FORMAT_RG11B10_UFLOAT_PACK32, FORMAT_RGB9E5_UFLOAT_PACK32.
    static bool canEncode(texcontainer::Format format);
    // The levels a cube map in an uncompressed float format (16- or 32-bit RGB/RGBA, the packed
    // 11-11-10 and 9-9-9-5 ones) holds, the levels it lacks zero; nullopt for anything else.
    static std::optional<HdrCubeMap> decode(const texcontainer::TextureData &cube);

private:
    std::vector<int> sizes;
    std::vector<std::vector<glm::vec3>> images[6];
};

} // namespace envmap
