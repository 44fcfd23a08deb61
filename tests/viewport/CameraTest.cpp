/*
 * Checks the camera's projection, its cached view matrix, its direction vectors and the per-frame
 * step that moves it from input. The step tests register presses in the global Input tables, then
 * frame() places the real cursor and calls frameStep(), which also advances the input states. The
 * first frame after a press only reaches InputTriggered, so a second one is needed before anything
 * turns or moves.
 */
#include "viewport/Camera.h"
#include "viewport/Input.h"

#include <gtest/gtest.h>

#include <QCursor>

#include <cmath>

namespace {

// Treats p as a point: with w at 1 the translation part of the matrix counts.
glm::vec4 apply(const glm::mat4 &m, const QVector3D &p) { return m * glm::vec4(p.x(), p.y(), p.z(), 1.0f); }

TEST(Camera, DefaultState)
{
    Camera camera;
    EXPECT_TRUE(camera.dirty);
    EXPECT_EQ(camera.position, QVector3D(0, 0, 0));
    EXPECT_EQ(camera.orientation, QQuaternion(1, 0, 0, 0));
    EXPECT_EQ(camera.projection, glm::mat4(1.0f));
    EXPECT_TRUE(camera.view.isIdentity());
}

TEST(Camera, PerspectiveEntries)
{
    Camera camera;
    camera.fieldOfView = 75.0f;
    camera.setPerspective(800, 600, 0.01f, 200.0f);
    // 0.017453292 is pi / 180. Half of 75 degrees gives t = tan(37.5) or about 0.767, so p[1][1]
    // is about 1.303 and p[0][0], divided further by the aspect 4/3, about 0.977.
    const float t = std::tan(75.0f * 0.017453292f * 0.5f);
    // glm indexes by column first: p[2][3] is column 2, row 3, the -1 that puts -z into w for the
    // perspective divide.
    const glm::mat4 &p = camera.projection;
    EXPECT_FLOAT_EQ(p[0][0], 1.0f / ((800.0f / 600.0f) * t));
    EXPECT_FLOAT_EQ(p[1][1], 1.0f / t);
    EXPECT_FLOAT_EQ(p[2][2], -(200.0f + 0.01f) / (200.0f - 0.01f));
    EXPECT_FLOAT_EQ(p[2][3], -1.0f);
    EXPECT_FLOAT_EQ(p[3][2], -(2.0f * 200.0f * 0.01f) / (200.0f - 0.01f));
    // The five entries checked above are skipped; the other eleven must be exactly zero.
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            if (!((c == 0 && r == 0) || (c == 1 && r == 1) || (c == 2 && (r == 2 || r == 3)) || (c == 3 && r == 2))) {
                EXPECT_EQ(p[c][r], 0.0f) << c << "," << r;
            }
    EXPECT_TRUE(camera.dirty) << "the projection does not touch the pose flag";
}

TEST(Camera, ViewMatrixAfterRotateAndTranslate)
{
    Camera camera;
    camera.setPosition(QVector3D(0, 4, 20));
    camera.rotate(QQuaternion::fromAxisAndAngle(QVector3D(0, 1, 0), 90.0f)); // now looks along -X
    // The offset runs along the world axes, not the turned camera's, so the eye ends at (1, 4,
    // 20).
    camera.translate(QVector3D(1, 0, 0));
    const glm::mat4 view = camera.viewMatrix();
    EXPECT_FALSE(camera.dirty);

    // The eye maps to the origin and a point ahead of it onto -Z in view space.
    const glm::vec4 eye = apply(view, QVector3D(1, 4, 20));
    const glm::vec4 ahead = apply(view, QVector3D(1 - 3, 4, 20));
    const glm::vec4 above = apply(view, QVector3D(1, 6, 20));
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(eye[i], 0.0f, 1e-5f);
    EXPECT_NEAR(ahead.x, 0.0f, 1e-5f);
    EXPECT_NEAR(ahead.z, -3.0f, 1e-5f);
    EXPECT_NEAR(above.y, 2.0f, 1e-5f);
}

TEST(Camera, ViewMatrixCachedUntilPoseChanges)
{
    Camera camera;
    camera.setPosition(QVector3D(1, 2, 3));
    const glm::mat4 first = camera.viewMatrix();
    camera.position = QVector3D(9, 9, 9); // bypasses the dirty flag on purpose
    EXPECT_EQ(camera.viewMatrix(), first);
    // Even a zero move marks the pose as changed, so the next viewMatrix() picks up the position
    // written directly above.
    camera.translate(QVector3D(0, 0, 0));
    EXPECT_NE(camera.viewMatrix(), first);
}

TEST(Camera, Directions)
{
    Camera camera;
    EXPECT_EQ(camera.forward(), QVector3D(0, 0, -1));
    EXPECT_EQ(camera.right(), QVector3D(1, 0, 0));
    EXPECT_EQ(camera.up(), QVector3D(0, 1, 0));
    camera.rotate(QQuaternion::fromAxisAndAngle(QVector3D(1, 0, 0), 90.0f)); // pitch up
    EXPECT_NEAR((camera.forward() - QVector3D(0, 1, 0)).length(), 0.0f, 1e-6f);
    EXPECT_NEAR((camera.up() - QVector3D(0, 0, 1)).length(), 0.0f, 1e-6f);
}

// The per-frame step reads the real cursor: the tests move it with QCursor::setPos.
class CameraStep : public ::testing::Test {
protected:
    void SetUp() override
    {
        Input::reset();
        QCursor::setPos(200, 200);
        camera.setPosition(QVector3D(0, 4, 20));
        // Builds the view once, so each test starts with the dirty flag down.
        camera.viewMatrix();
    }
    void TearDown() override { Input::reset(); }

    // The cursor has to be placed first: frameStep() turns by its change since the previous frame.
    void frame(QPoint cursor)
    {
        QCursor::setPos(cursor);
        camera.frameStep();
    }

    Camera camera;
};

TEST_F(CameraStep, NothingMovesWithoutTheRightButton)
{
    // W is held for three frames, long enough to reach InputPressed, so the unmoved camera shows
    // that a held key alone does nothing.
    Input::registerKeyPress(Qt::Key_W);
    frame({200, 200});
    frame({260, 230});
    frame({300, 260});
    EXPECT_EQ(Input::keyState(Qt::Key_W), InputPressed);
    EXPECT_EQ(camera.position, QVector3D(0, 4, 20));
    EXPECT_EQ(camera.orientation, QQuaternion());
}

TEST_F(CameraStep, NoTurnOnTheFirstFrameAfterThePress)
{
    frame({200, 200});
    Input::registerMousePress(Qt::RightButton);
    // This 40 pixel jump falls in the frame where the button is only InputTriggered and causes no
    // turn; the next 10 pixels do.
    frame({240, 200});
    EXPECT_EQ(Input::buttonState(Qt::RightButton), InputTriggered);
    EXPECT_EQ(camera.orientation, QQuaternion());
    frame({250, 200});
    EXPECT_NE(camera.orientation, QQuaternion());
}

TEST_F(CameraStep, CursorRightTurnsRightAndDownTiltsDown)
{
    Input::registerMousePress(Qt::RightButton);
    frame({200, 200});
    frame({200, 200});
    // Half a degree per pixel, so forward().x() becomes sin(10), about 0.174.
    frame({220, 200}); // dx = 20: -10 degrees about world up
    EXPECT_GT(camera.forward().x(), 0.0f);
    EXPECT_NEAR(camera.forward().x(), std::sin(10.0f * 3.14159265f / 180.0f), 1e-4f);
    EXPECT_NEAR(camera.forward().y(), 0.0f, 1e-6f);
    // 30 pixels tilt by 15 degrees; forward().y() is -sin(15), about -0.259, whatever the yaw from
    // before.
    frame({220, 230}); // dy = 30 (screen y grows downwards)
    EXPECT_LT(camera.forward().y(), 0.0f);
    EXPECT_NEAR(camera.forward().y(), -std::sin(15.0f * 3.14159265f / 180.0f), 1e-4f);
}

struct MoveCase {
    const char *name;
    std::vector<int> keys;
    QVector3D expected; // offset after one held frame, from the start pose
};

class CameraMove : public CameraStep, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(CameraMove, OffsetAfterOneHeldFrame)
{
    Input::registerMousePress(Qt::RightButton);
    for (int key : GetParam().keys)
        Input::registerKeyPress(key);
    // The total offset is one step, not two: the first frame only brings button and keys to
    // InputTriggered. The cursor stays still so that the camera keeps looking along -Z, as the
    // expected offsets assume.
    frame({200, 200});
    frame({200, 200});
    const QVector3D offset = camera.position - QVector3D(0, 4, 20);
    EXPECT_NEAR((offset - GetParam().expected).length(), 0.0f, 1e-5f) << offset.x() << " " << offset.y() << " "
                                                                      << offset.z();
}

// Each held key adds 0.19 along its own axis, so opposite keys cancel.
const MoveCase kMoves[] = {
    {"W", {Qt::Key_W}, {0, 0, -0.19f}},
    {"S", {Qt::Key_S}, {0, 0, 0.19f}},
    {"A", {Qt::Key_A}, {-0.19f, 0, 0}},
    {"D", {Qt::Key_D}, {0.19f, 0, 0}},
    {"Q", {Qt::Key_Q}, {0, -0.19f, 0}},
    {"E", {Qt::Key_E}, {0, 0.19f, 0}},
    {"WAndSCancel", {Qt::Key_W, Qt::Key_S}, {0, 0, 0}},
    {"WAndDDiagonal", {Qt::Key_W, Qt::Key_D}, {0.19f, 0, -0.19f}},
};

// The name becomes part of the test's name, so it must be unique and hold only letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Camera, CameraMove, ::testing::ValuesIn(kMoves),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(CameraStep, DiagonalLengthIsRootTwoSteps)
{
    Input::registerMousePress(Qt::RightButton);
    Input::registerKeyPress(Qt::Key_W);
    Input::registerKeyPress(Qt::Key_D);
    frame({200, 200});
    frame({200, 200});
    // The diagonal is not scaled back to one step: 0.19 * 1.414 is about 0.269.
    EXPECT_NEAR((camera.position - QVector3D(0, 4, 20)).length(), 0.19f * std::sqrt(2.0f), 1e-5f);
}

} // namespace
