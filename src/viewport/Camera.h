#pragma once

#include <QMatrix4x4>
#include <QQuaternion>
#include <QVector3D>

#include <glm/mat4x4.hpp>

// Free-flying viewer: pose, cached view matrix and a right-handed perspective projection with
// clip-space depth from -1 to 1. Knows nothing about windows or OpenGL.
class Camera {
public:
    Camera() = default;
    Camera(const Camera &) = delete;
    Camera &operator=(const Camera &) = delete;

    void setPerspective(int width, int height, float nearPlane, float farPlane);
    void setPosition(const QVector3D &position);
    void translate(const QVector3D &offset);
    // Applies q in world space: orientation = q * orientation.
    void rotate(const QQuaternion &q);

    QVector3D forward() const;
    QVector3D right() const;
    QVector3D up() const;

    // View matrix, column-major; rebuilt only when the pose changed since the last call.
    glm::mat4 viewMatrix();

    // Per-frame step: advances the input tables, then turns and moves while the right button is held.
    void frameStep();

    bool dirty = true;
    QVector3D position;
    QQuaternion orientation;
    QMatrix4x4 view;
    glm::mat4 projection{1.0f};
    float fieldOfView = 0.0f; // vertical, degrees; set by the viewport before the first projection
};
