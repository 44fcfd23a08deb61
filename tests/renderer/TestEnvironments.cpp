/*
 * Describes skies as functions from a direction to linear RGB and samples them into float cube
 * maps. Each factory returns a closure holding its own copies of the parameters, so a sky stays
 * valid after its factory returns, and renderCube takes any of them. environmentFamily builds its
 * list by passing one random generator through every draw, so adding, removing or moving a draw
 * changes everything drawn after it. parallelFor is independent of the skies and spreads indexed
 * work over threads.
 */
#include "renderer/TestEnvironments.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <thread>
#include <vector>

namespace vantorel::test::ibl {

Radiance constantSky(double value)
{
    return [value](Vec3) { return Vec3{value, value, value}; };
}

Radiance clampedUpSky()
{
    return [](Vec3 d) {
        const double v = std::max(0.0, d.y);
        return Vec3{v, v, v};
    };
}

Radiance sunnySky(Vec3 sunDirection, double radius, double ratio)
{
    const Vec3 sun = normalize(sunDirection);
    // Comparing cosines saves an acos per sample. Cosine falls as the angle grows, so a dot
    // product below cosRadius means outside the disc; this holds only for unit directions.
    const double cosRadius = std::cos(radius);
    return [sun, cosRadius, ratio](Vec3 d) {
        // h runs from 0.5 straight down to 1.0 straight up.
        const double h = 0.5 + 0.25 * (d.y + 1.0);
        const Vec3 sky{0.7 * h, 0.85 * h, h};
        if (dot(d, sun) < cosRadius)
            return sky;
        return Vec3{sky.x * ratio, sky.y * ratio, sky.z * ratio};
    };
}

Radiance horizonSky()
{
    return [](Vec3 d) {
        const double v = d.y > 0 ? 1.0 : 0.05;
        return Vec3{0.6 * v, 0.8 * v, v};
    };
}

CubeImage renderCube(int size, const Radiance &radiance, int supersample)
{
    CubeImage image(size);
    const double n = double(supersample) * supersample;
    for (int face = 0; face < 6; ++face) {
        for (int j = 0; j < size; ++j) {
            for (int i = 0; i < size; ++i) {
                Vec3 sum;
                for (int b = 0; b < supersample; ++b) {
                    for (int a = 0; a < supersample; ++a) {
                        // Samples sit at the centres of equal sub-cells, never on a texel's
                        // border: with supersample 2, texel 0 is sampled at 0.25 and 0.75 of its
                        // width.
                        const Vec3 c = radiance(cubeDirection(face, (i + (a + 0.5) / supersample) / size,
                                                              (j + (b + 0.5) / supersample) / size));
                        sum = {sum.x + c.x, sum.y + c.y, sum.z + c.z};
                    }
                }
                // Sums stay in double and are narrowed only after the division, so a bright sun
                // does not swallow the small sky values added to it.
                float *t = image.texel(face, i, j);
                t[0] = float(sum.x / n);
                t[1] = float(sum.y / n);
                t[2] = float(sum.z / n);
            }
        }
    }
    return image;
}

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDegree = kPi / 180.0;

// SplitMix64: small, and the same numbers on every platform (the standard distributions are not).
class Random {
public:
    explicit Random(std::uint64_t seed) : state(seed) {}
    // The shift keeps the top 53 bits, as many as a double holds exactly, and the factor 2^-53
    // maps them to [0, 1).
    double uniform(double lo, double hi) { return lo + (hi - lo) * double(next() >> 11) * 0x1.0p-53; }
    // Gives each factor of ten the same chance: between 1e2 and 1e5, a third of the draws fall in
    // each decade. Both bounds must be positive.
    double logUniform(double lo, double hi) { return std::exp(uniform(std::log(lo), std::log(hi))); }
    // n must be positive. The modulo's bias is negligible for the tiny n used here.
    int below(int n) { return int(next() % std::uint64_t(n)); }
    Vec3 direction()
    {
        // Uniform height and uniform azimuth together are uniform over the sphere's area; two
        // uniform angles would crowd the poles.
        const double z = uniform(-1, 1), phi = uniform(0, 2 * kPi), r = std::sqrt(1 - z * z);
        return {r * std::cos(phi), r * std::sin(phi), z};
    }

private:
    std::uint64_t next()
    {
        std::uint64_t z = (state += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }
    std::uint64_t state;
};

Vec3 scaled(Vec3 v, double s) { return {v.x * s, v.y * s, v.z * s}; }
Vec3 added(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3 cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }

// Two unit vectors perpendicular to n and to each other.
void frame(Vec3 n, Vec3 &t, Vec3 &b)
{
    // The helper axis changes once n is within about 26 degrees of the y axis, where the cross
    // product with y would shrink towards zero. n must be unit length, which also makes b unit
    // length without normalizing.
    t = normalize(cross(std::fabs(n.y) < 0.9 ? Vec3{0, 1, 0} : Vec3{1, 0, 0}, n));
    b = cross(n, t);
}

// A direction just off one of the cube's twelve edges or eight corners, where texels are
// smallest and least square and the prefilter's atlas reads its borders.
Vec3 nearEdge(Random &random)
{
    // One coordinate is at ±1, a second at 0.94 to 1 of that, and the third runs freely along the
    // edge. Three axes times four sign pairs reach all twelve edges.
    const double a = random.uniform(-1, 1), off = random.uniform(0.94, 1.0);
    const double s1 = random.below(2) ? 1 : -1, s2 = random.below(2) ? 1 : -1;
    switch (random.below(3)) {
    case 0: return normalize({s1, s2 * off, a});
    case 1: return normalize({a, s1, s2 * off});
    default: return normalize({s2 * off, a, s1});
    }
}

Vec3 nearCorner(Random &random)
{
    const auto side = [&] { return (random.below(2) ? 1 : -1) * random.uniform(0.93, 1.0); };
    return normalize({side(), side(), side()});
}

// A smooth sky: brighter and bluer towards a random zenith, never below a floor.
Radiance gradientSky(Random &random)
{
    // The offset is shorter than 0.6, so the zenith leans at most about 37 degrees from y and the
    // sum can never be zero.
    const Vec3 up = normalize(added({0, 1, 0}, scaled(random.direction(), random.uniform(0, 0.6))));
    const Vec3 sideways = random.direction();
    const double strength = random.uniform(0.3, 0.9), tilt = random.uniform(0, 0.3);
    const Vec3 tint{random.uniform(0.5, 0.8), random.uniform(0.7, 0.9), 1.0};
    return [=](Vec3 d) {
        const double h = 1 + strength * dot(d, up) + tilt * dot(d, sideways);
        return Vec3{tint.x * h, tint.y * h, tint.z * h};
    };
}

// Every argument is passed as a double, so patterns may use only floating-point conversions;
// counts go through %.0f. Arguments the pattern does not use are ignored, and text beyond 159
// characters is cut.
std::string format(const char *pattern, double a, double b = 0, double c = 0, double d = 0, double e = 0)
{
    char text[160];
    std::snprintf(text, sizeof text, pattern, a, b, c, d, e);
    return text;
}

} // namespace

std::vector<FamilyEnvironment> environmentFamily(std::uint64_t seed)
{
    Random random(seed);
    std::vector<FamilyEnvironment> family;
    // The position in the list sets the face size: even entries get 128, odd ones 512. Each kind
    // must therefore add an even number of entries to stay split in half. The small faces take 4 x
    // 4 samples a texel, the large ones 2 x 2.
    const auto add = [&family](std::string kind, std::string description, Radiance radiance) {
        const int index = int(family.size());
        const int size = index % 2 ? 512 : 128;
        family.push_back({kind + std::to_string(index) + "_" + std::to_string(size), std::move(description), size,
                          size == 128 ? 4 : 2, std::move(radiance)});
    };

    // Suns over smooth skies: a third anywhere, a third next to a face edge, a third next to a corner.
    for (int k = 0; k < 12; ++k) {
        const Vec3 sun = k % 3 == 0 ? random.direction() : k % 3 == 1 ? nearEdge(random) : nearCorner(random);
        const double diameter = random.uniform(0.5, 5.0) * kDegree, ratio = random.logUniform(1e2, 1e5);
        // The sky dimmed where needed so that the sun stays within half-float range (65504).
        const Radiance bright = gradientSky(random);
        // Caps dim * ratio at 2e4. The gradient peaks at 1 + 0.9 + 0.3 = 2.2, so the sun reaches
        // at most 44000. A ratio of 1e5 gives dim 0.2; ratios up to 2e4 leave the sky as it is.
        const double dim = std::min(1.0, 2e4 / ratio);
        const Radiance sky = [=](Vec3 d) { return scaled(bright(d), dim); };
        const double cosRadius = std::cos(0.5 * diameter);
        add("sun", format("sun (%.3f, %.3f, %.3f), %.2f degrees across, %.0f x the sky", sun.x, sun.y, sun.z,
                          diameter / kDegree, ratio),
            [=](Vec3 d) { return dot(d, sun) >= cosRadius ? scaled(sky(d), ratio) : sky(d); });
    }
    for (int k = 0; k < 2; ++k)
        add("gradient", "a smooth sky without a sun", gradientSky(random));
    // Sharp horizons, a little tilted, over ground 2% to 20% as bright as the sky.
    for (int k = 0; k < 2; ++k) {
        const Vec3 up = normalize(added({0, 1, 0}, scaled(random.direction(), random.uniform(0, 0.3))));
        const double ground = random.uniform(0.02, 0.2);
        const Radiance sky = gradientSky(random);
        add("horizon", format("horizon under (%.3f, %.3f, %.3f), ground %.3f of the sky", up.x, up.y, up.z, ground),
            [=](Vec3 d) { return dot(d, up) > 0 ? sky(d) : scaled(sky(d), ground); });
    }
    // Checkers of 2 to 5 degree cells in latitude and longitude about a random axis, 10:1.
    for (int k = 0; k < 2; ++k) {
        const Vec3 axis = random.direction();
        Vec3 t, b;
        frame(axis, t, b);
        const double cell = random.uniform(2.0, 5.0) * kDegree;
        add("checker", format("checker of %.2f degree cells", cell / kDegree), [=](Vec3 d) {
            // Rounding can push the dot product of two unit vectors just past 1, where asin
            // returns NaN.
            const double lat = std::asin(std::fmax(-1.0, std::fmin(1.0, dot(d, axis))));
            const double lon = std::atan2(dot(d, b), dot(d, t));
            // floor keeps the cells on either side of zero apart, where truncation would merge
            // them. An odd negative sum leaves -1, so the test is against 0: with 3 degree cells,
            // latitude -1 and longitude 1 give -1 + 0, a dark cell.
            const bool bright = (long(std::floor(lat / cell)) + long(std::floor(lon / cell))) % 2 == 0;
            const double v = bright ? 1.0 : 0.1;
            return Vec3{v, 0.9 * v, 0.8 * v};
        });
    }
    // Dim rooms lit by two to four windows of 10 to 40 degrees, 30 to 1000 times the walls.
    for (int k = 0; k < 6; ++k) {
        // The half sizes are tangents, measured on a plane at distance 1 along centre, with t
        // horizontal and b pointing up.
        struct Window {
            Vec3 centre, t, b;
            double halfWidth, halfHeight, radiance;
        };
        std::vector<Window> windows(std::size_t(2 + random.below(3)));
        for (Window &w : windows) {
            // elevation is a height over a horizontal length of 1, so centres lie between about
            // -11 and 27 degrees. They are never vertical, which keeps the cross product with y
            // away from zero.
            const double azimuth = random.uniform(0, 2 * kPi), elevation = random.uniform(-0.2, 0.5);
            w.centre = normalize({std::cos(azimuth), elevation, std::sin(azimuth)});
            w.t = normalize(cross({0, 1, 0}, w.centre));
            w.b = cross(w.centre, w.t);
            w.halfWidth = std::tan(0.5 * random.uniform(10, 30) * kDegree);
            w.halfHeight = std::tan(0.5 * random.uniform(15, 40) * kDegree);
            w.radiance = random.logUniform(30, 1000);
        }
        const double wall = random.uniform(0.05, 0.15);
        add("room", format("room with %.0f windows, walls %.3f", double(windows.size()), wall), [=](Vec3 d) {
            // Ceiling brighter than the floor; windows show a sky brighter at the top.
            double v = wall * (1.0 + 0.5 * d.y);
            for (const Window &w : windows) {
                const double c = dot(d, w.centre);
                // Directions behind the window plane would project to a mirrored window on the
                // opposite side, and c = 0 would divide by zero.
                if (c <= 0)
                    continue;
                const double x = dot(d, w.t) / c, y = dot(d, w.b) / c;
                // Inside a window y / halfHeight stays between -1 and 1, so its radiance varies
                // from 0.7 to 1.3 times the drawn value. Where windows overlap, the last one wins.
                if (std::fabs(x) < w.halfWidth && std::fabs(y) < w.halfHeight)
                    v = w.radiance * (1.0 + 0.3 * y / w.halfHeight);
            }
            return Vec3{v, 0.95 * v, 0.9 * v};
        });
    }
    return family;
}

void parallelFor(std::size_t count, const std::function<void(std::size_t)> &body, unsigned maxThreads)
{
    // hardware_concurrency may return 0 when the count is unknown, so at least one worker is
    // forced.
    const unsigned threads = std::max(1u, std::min(maxThreads, std::thread::hardware_concurrency()));
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < threads; ++t) {
        // Workers take interleaved indices: with three threads, worker 1 runs 1, 4, 7 and so on.
        // Calls overlap in time, so body must tolerate concurrent use, and it must not throw,
        // since an exception leaving a thread ends the program. Holding body by reference works
        // because all workers are joined before returning.
        workers.emplace_back([&body, count, t, threads] {
            for (std::size_t k = t; k < count; k += threads)
                body(k);
        });
    }
    for (std::thread &worker : workers)
        worker.join();
}

} // namespace vantorel::test::ibl
