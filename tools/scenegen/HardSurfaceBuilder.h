#pragma once

// Builds a hard-surface model from three kinds of parts, each with its own rectangle (chart) in
// one texture atlas:
//   - lathe: a profile turned about an axis (optionally faceted, optionally with a radial relief),
//   - extrusion: a beveled slab cut from a 2D outline,
//   - tube: a round bar swept along a path.
// Every chart is laid out in metric surface coordinates (a across the columns, b down the rows),
// so the texture baker knows how far apart its texels are; pack() then places the charts and turns
// those coordinates into atlas UVs. Tangent frames are right-handed (normal x tangent = bitangent)
// and triangles are counter-clockwise seen from outside.

#include "MeshData.h"

#include <glm/mat3x3.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <functional>
#include <vector>

namespace scenegen {

enum class Finish { Chrome, BrushedSteel, Brass, Copper, RedPaint, CreamPaint, Gunmetal, Rubber, KnurledSteel, DialFace };

struct Chart {
    enum Kind { Lathe, Rim, Cap, Tube };
    explicit Chart(Kind k) : kind(k) {}
    Kind kind;
    float width = 0.0f, height = 0.0f;      // metric extent of the local rectangle
    std::vector<std::pair<float, Finish>> bands; // finish from local b onwards
    std::vector<std::pair<float, bool>> edges;   // b of a hard edge, and whether it is convex
    std::vector<glm::vec2> outline;         // caps: the outline in local coordinates
    std::vector<glm::vec2> profile;         // lathes: (b, radius) along the profile
    // Atlas placement, in texels: the rectangle including its gutter.
    int x = 0, y = 0, w = 0, h = 0;

    Finish finishAt(float b) const;
};

struct ProfilePoint {
    float r, z;
    bool sharp = false;             // hard edge: normals split here
    Finish finish = Finish::Chrome; // for the segment that starts here
};

struct LatheOptions {
    explicit LatheOptions(int segmentCount = 64, bool facets = false, int reuseChart = -1)
        : segments(segmentCount), faceted(facets), chart(reuseChart)
    {
    }
    int segments;
    bool faceted;                     // flat facets between segments (hexagon heads)
    // Relative radius change at (angle, axial position z of the profile): r * (1 + relief)
    std::function<float(float angle, float z)> relief;
    int chart;                        // reuse an existing chart (identical parts)
};

struct Frame {
    glm::vec3 origin{0.0f};
    glm::vec3 axis{0.0f, 0.0f, 1.0f}; // the lathe's axis
    glm::vec3 zero{0.0f, 1.0f, 0.0f}; // direction of angle 0, perpendicular to axis
    glm::mat3 shape{1.0f};            // extra linear transform (an oval grip), applied about origin
};

class HardSurfaceBuilder {
public:
    HardSurfaceBuilder() = default;
    HardSurfaceBuilder(const HardSurfaceBuilder &) = delete;
    HardSurfaceBuilder &operator=(const HardSurfaceBuilder &) = delete;

    // Returns the chart index.
    int lathe(const std::vector<ProfilePoint> &profile, const Frame &frame, const LatheOptions &options = LatheOptions());
    // Slab between x = x0 and x = x1 from an outline in the (z, y) plane; bevel width `bevel`.
    void extrusion(std::vector<glm::vec2> outline, float x0, float x1, float bevel, Finish capFinish, Finish rimFinish);
    // Round bar of `radius` along `path`.
    void tube(const std::vector<glm::vec3> &path, float radius, int segments, Finish finish);

    // Places the charts in a size x size atlas with `gutter` texels around each and writes the
    // atlas UVs; returns texels per unit.
    float pack(int size, int gutter);

    const MeshData &mesh() const { return data; }
    const std::vector<Chart> &charts() const { return chartList; }

private:
    struct LocalUv {
        int chart;
        glm::vec2 ab;
    };
    uint32_t vertex(glm::vec3 p, glm::vec3 n, int chart, glm::vec2 ab);

    MeshData data;
    std::vector<LocalUv> local;
    std::vector<Chart> chartList;
};

// Outline helper: a closed polygon through `corners` whose corners are rounded with the given
// radii (0 keeps a sharp corner), `steps` segments per arc.
std::vector<glm::vec2> roundedOutline(const std::vector<glm::vec3> &cornersWithRadius, int steps);

} // namespace scenegen
