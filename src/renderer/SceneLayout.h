#pragma once

#include <QVector3D>

// The demonstration scene's numbers, written once: the renderer places its objects with them, and
// the widget and the headless capture start their camera with them.
struct SceneLayout {
    // kGridSize x kGridSize spheres, row i at x = i * kGridSpacing and column j at y = j * kGridSpacing.
    // The spacing is a double: the coordinates are computed in double precision, then stored as floats.
    static constexpr int kGridSize = 11;
    static constexpr double kGridSpacing = 2.2;

    // Every object is turned a quarter turn; the angle is this float, not pi/2 exactly.
    static constexpr float kQuarterTurn = 1.5708f;

    // Scaled, then turned a quarter turn about `axis`, then moved to `position`.
    struct Placement {
        float position[3];
        float axis[3];
        float scale;
    };
    static constexpr float kGridAxis[3] = {0, 1, 0};
    static constexpr Placement kCerberus{{-15, 0, 0}, {0, 1, 0}, 0.25f};
    static constexpr Placement kSphereGold{{-4, 0, 0}, {1, 0, 0}, 1.0f};
    static constexpr Placement kSphereIron{{-8, 0, 0}, {1, 0, 0}, 1.0f};
    static constexpr Placement kSpherePlastic{{-8, 3, 0}, {1, 0, 0}, 1.0f};

    // The camera: vertical field of view in degrees, the clip planes, and where it starts (looking
    // along -Z).
    static constexpr float kFieldOfView = 75.0f;
    static constexpr float kNearPlane = 0.01f;
    static constexpr float kFarPlane = 200.0f;
    static constexpr QVector3D kStartPosition{0.0f, 4.0f, 20.0f};
};
