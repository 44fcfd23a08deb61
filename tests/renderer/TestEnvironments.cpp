#include "renderer/TestEnvironments.h"

#include <algorithm>
#include <cmath>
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
    const double cosRadius = std::cos(radius);
    return [sun, cosRadius, ratio](Vec3 d) {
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
                        const Vec3 c = radiance(cubeDirection(face, (i + (a + 0.5) / supersample) / size,
                                                              (j + (b + 0.5) / supersample) / size));
                        sum = {sum.x + c.x, sum.y + c.y, sum.z + c.z};
                    }
                }
                float *t = image.texel(face, i, j);
                t[0] = float(sum.x / n);
                t[1] = float(sum.y / n);
                t[2] = float(sum.z / n);
            }
        }
    }
    return image;
}

void parallelFor(std::size_t count, const std::function<void(std::size_t)> &body)
{
    const unsigned threads = std::max(1u, std::min(4u, std::thread::hardware_concurrency()));
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < threads; ++t) {
        workers.emplace_back([&body, count, t, threads] {
            for (std::size_t k = t; k < count; k += threads)
                body(k);
        });
    }
    for (std::thread &worker : workers)
        worker.join();
}

} // namespace vantorel::test::ibl
