/*
 * Checks both conversions of a camera pose. Text goes through parse() to an optional pose and back
 * through text(); a pose goes through apply() to a Camera and back through of(). The text tests
 * compare floats exactly, while the camera tests allow a small tolerance for the trip through the
 * camera's quaternion.
 */
#include "viewport/CameraPose.h"

#include "viewport/Camera.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(CameraPose, ParsesFiveFiniteNumbersOnly)
{
    const struct {
        const char *text;
        bool valid;
    } cases[] = {
        {"0,4,20,0,0", true},      {"-1.5,2e1,3,-90,45", true}, {"0,4,20,0", false}, {"0,4,20,0,0,0", false},
        {"0,4,20,inf,0", false},   {"0,4,20,nan,0", false},     {"0,4,x,0,0", false}, {"", false},
        {"0,4,20,0,", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CameraPose::parse(c.text).has_value(), c.valid) << c.text;
    const CameraPose pose = *CameraPose::parse("-1.5,2e1,3,-90,45");
    EXPECT_EQ(pose.position, QVector3D(-1.5f, 20.0f, 3.0f));
    EXPECT_EQ(pose.yaw, -90.0f);
    EXPECT_EQ(pose.pitch, 45.0f);
}

TEST(CameraPose, TextIsTheShortestThatReadsBackTheSameFloats)
{
    // -0.0f is written as "0" and still passes below, since 0 and -0 compare equal.
    const CameraPose pose{QVector3D(0.1f, -0.0f, 20.0f), 1.0f / 3.0f, -123.456789f};
    EXPECT_EQ(pose.text(), "0.1,0,20,0.33333334,-123.45679");
    const CameraPose back = *CameraPose::parse(pose.text());
    EXPECT_EQ(back.position, pose.position);
    EXPECT_EQ(back.yaw, pose.yaw);
    EXPECT_EQ(back.pitch, pose.pitch);
}

// apply() then of() gives the pose back, over the whole circle of yaw and a pitch past the top.
TEST(CameraPose, TurnsReadBackFromTheCamera)
{
    // (90, 120) looks the same way as (-90, 60) but upside down, so of() cannot work from the
    // forward direction alone.
    const float poses[][2] = {{0, 0}, {30, 10}, {-135, -60}, {179, 89}, {90, 120}, {-20, -170}};
    for (const auto &[yaw, pitch] : poses) {
        SCOPED_TRACE(testing::Message() << yaw << ", " << pitch);
        Camera camera;
        CameraPose{QVector3D(1, 2, 3), yaw, pitch}.apply(camera);
        const CameraPose read = CameraPose::of(camera);
        EXPECT_EQ(read.position, QVector3D(1, 2, 3));
        EXPECT_NEAR(read.yaw, yaw, 1e-3);
        EXPECT_NEAR(read.pitch, pitch, 1e-3);
    }
}

// The turns right-dragging makes, many of them and never renormalised: the pose read back puts a
// camera on the same view.
TEST(CameraPose, ManyDragTurnsReadBackAsOneView)
{
    Camera dragged;
    for (int i = 0; i < 500; ++i) {
        // Yaw always goes one way, 0 to 3 degrees a step, while the pitch steps of +1 to -1 degree
        // cancel out over five rounds.
        dragged.rotate(QQuaternion::fromAxisAndAngle(QVector3D(0, 1, 0), -0.5f * float(i % 7)));
        dragged.rotate(QQuaternion::fromAxisAndAngle(dragged.right(), -0.5f * float(i % 5 - 2)));
    }
    Camera placed;
    CameraPose::of(dragged).apply(placed);
    // Only the dragged vector is normalised, as its quaternion may have drifted from unit length.
    for (const auto &[a, b] : {std::pair{dragged.forward(), placed.forward()}, {dragged.up(), placed.up()}})
        EXPECT_NEAR((a.normalized() - b).length(), 0.0f, 1e-4);
}

} // namespace
