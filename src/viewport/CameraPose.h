#pragma once

#include <QString>
#include <QVector3D>

#include <optional>

class Camera;

// Where a camera stands and how it is turned, as the command lines spell it: "X,Y,Z,YAW,PITCH".
// Yaw in degrees about world up, positive to the right; pitch in degrees, positive up; both from
// the start orientation (looking along -Z with +Y up), the turns right-dragging makes.
struct CameraPose {
    QVector3D position;
    float yaw = 0.0f;
    float pitch = 0.0f;

    // Five finite numbers separated by commas; nothing otherwise.
    static std::optional<CameraPose> parse(const QString &text);
    // The pose of a camera that only yaw and pitch turned (no roll), whatever its turns summed to:
    // pitch in (-180, 180], so a camera turned over the top keeps its view.
    static CameraPose of(const Camera &camera);

    // The shortest numbers that read back as the same floats.
    QString text() const;
    // Sets the camera's position and orientation: yaw about world up, then pitch about the new
    // right vector, from the start orientation.
    void apply(Camera &camera) const;
};
