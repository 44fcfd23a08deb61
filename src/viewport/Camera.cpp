/*
 * Turns mouse and key input into a camera pose, and the pose into matrices. The setters mark the
 * cached view dirty and viewMatrix rebuilds it on demand, so code that writes position or
 * orientation directly must also set dirty.
 */
#include "viewport/Camera.h"

#include "viewport/Input.h"

#include <cmath>
#include <cstring>

namespace {
constexpr float kDegreesToRadians = 0.017453292f;
constexpr float kTurnDegreesPerPixel = -0.5f;
constexpr float kMoveUnitsPerFrame = 0.19f;
}

void Camera::setPerspective(int width, int height, float n, float f)
{
    // Half the vertical angle: 90 degrees gives t = 1. The height must not be 0, and n and f must
    // differ.
    const float t = std::tan(fieldOfView * kDegreesToRadians * 0.5f);
    const float a = float(width) / float(height);
    projection = glm::mat4(0.0f);
    projection[0][0] = 1.0f / (a * t);
    projection[1][1] = 1.0f / t;
    projection[2][2] = -(f + n) / (f - n);
    projection[2][3] = -1.0f;
    projection[3][2] = -(2.0f * f * n) / (f - n);
}

void Camera::setPosition(const QVector3D &p)
{
    position = p;
    dirty = true;
}

void Camera::translate(const QVector3D &offset)
{
    position += offset;
    dirty = true;
}

void Camera::rotate(const QQuaternion &q)
{
    orientation = q * orientation; // not renormalised
    dirty = true;
}

QVector3D Camera::forward() const { return orientation.rotatedVector(QVector3D(0, 0, -1)); }
QVector3D Camera::right() const { return orientation.rotatedVector(QVector3D(1, 0, 0)); }
QVector3D Camera::up() const { return orientation.rotatedVector(QVector3D(0, 1, 0)); }

glm::mat4 Camera::viewMatrix()
{
    if (dirty) {
        dirty = false;
        view.setToIdentity();
        // Each call multiplies on the right, so a point is first moved by -position and then
        // turned by the inverse rotation.
        view.rotate(orientation.conjugated());
        view.translate(-position);
    }
    glm::mat4 m;
    std::memcpy(&m[0][0], view.constData(), sizeof(float) * 16); // both column-major
    return m;
}

void Camera::frameStep()
{
    // Runs before the early return, so input keeps advancing while the button is up.
    Input::update();
    if (Input::buttonState(Qt::RightButton) != InputPressed)
        return;

    const QPoint delta = Input::mouseDelta();
    rotate(QQuaternion::fromAxisAndAngle(QVector3D(0, 1, 0), delta.x() * kTurnDegreesPerPixel));
    // right() is read after the yaw, so pitch turns about the new right vector. Dragging 10 pixels
    // right yaws by -5 degrees.
    rotate(QQuaternion::fromAxisAndAngle(right(), delta.y() * kTurnDegreesPerPixel));

    QVector3D move;
    const auto held = [](int key) { return Input::keyState(key) == InputPressed; };
    if (held(Qt::Key_W)) move += forward();
    if (held(Qt::Key_S)) move -= forward();
    if (held(Qt::Key_A)) move -= right();
    if (held(Qt::Key_D)) move += right();
    if (held(Qt::Key_Q)) move -= up();
    if (held(Qt::Key_E)) move += up();
    translate(move * kMoveUnitsPerFrame);
}
