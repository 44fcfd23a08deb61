#pragma once

// The park's surroundings as seen from an eye 1.7 m above a flat meadow: a tree line of broadleaf
// and conifer crowns 180-700 m away, wooded hills at about 2 km, hazy far hills with one higher
// ridge, and the ground plane. Both environments share it, so the day and the night scene have
// the same skyline. Azimuth 0 looks along -Z, positive azimuth turns towards +X.

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <vector>

namespace scenegen {

enum class LandscapeLayer { Sky, FarHills, NearHills, Trees, Ground };

struct LandscapeSample {
    LandscapeLayer layer;
    float distance;     // metres from the eye (0 for the sky)
    glm::vec2 ground;   // (x, z) of the ground point, metres, for LandscapeLayer::Ground
    float height;       // for the silhouette layers: 0 at their base, 1 at their top
    glm::vec2 surface;  // for the silhouette layers: azimuth and elevation scaled to metres at their distance
    glm::vec3 normal;   // for trees: the crown's outward normal (world space)
    bool trunk = false; // for trees: bark rather than leaves
};

class Landscape {
public:
    static constexpr float kEyeHeight = 1.7f;

    explicit Landscape(uint32_t seed);
    Landscape(const Landscape &) = delete;
    Landscape &operator=(const Landscape &) = delete;

    LandscapeSample sample(glm::vec3 direction) const;
    // Elevation (radians) of the skyline: the top of whatever stands at this azimuth.
    float skyline(float azimuth) const;
    // The highest skyline elevation anywhere.
    float maxSkyline() const { return highest; }
    // Samples per axis for an environment texel: many over a light's disk and along the skyline,
    // a few on the distant ground, one in the open sky and on the near ground.
    int samplesFor(glm::vec3 direction, float texelAngle, glm::vec3 light, float lightRadius) const;

    static float azimuth(glm::vec3 direction);
    static float elevation(glm::vec3 direction);

private:
    struct Table {
        std::vector<float> top;      // elevation of the silhouette, radians
        std::vector<float> distance; // metres
        float at(const std::vector<float> &v, float azimuth) const;
    };
    // One piece of a tree in (azimuth, elevation): a round crown blob, a cone or an upright box.
    struct Shape {
        enum Kind { Disk, Cone, Box } kind;
        float azimuth, halfWidth;  // centre and half extent in azimuth
        float bottom, top;         // elevation range (for a disk: centre minus and plus radius)
        float distance;
        float treeBase, treeTop;   // the whole tree's elevation range, for shading
        bool contains(float azimuth, float elevation) const;
        // Outward normal at a point inside, in (right, up, towards the viewer) coordinates.
        glm::vec3 localNormal(float azimuth, float elevation) const;
    };
    void plantTrees(uint32_t seed);
    void addShape(const Shape &shape);

    std::vector<Shape> shapes;
    std::vector<std::vector<int>> shapeBins; // shapes overlapping each azimuth bin
    std::vector<float> treeSkyline;          // per bin, -1 where no tree stands
    Table nearHills, farHills;
    float highest = 0.0f;
};

} // namespace scenegen

namespace scenegen {

// Linear albedo of the mown meadow at a ground point (metres); detail finer than `footprint`
// (the ground length one texel covers) is left out instead of aliasing.
glm::vec3 meadowAlbedo(glm::vec2 ground, float footprint);

} // namespace scenegen
