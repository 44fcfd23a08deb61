#include "viewport/CameraPose.h"

#include "viewport/Camera.h"

#include <QQuaternion>
#include <QStringList>

#include <array>
#include <charconv>
#include <cmath>

std::optional<CameraPose> CameraPose::parse(const QString &text)
{
    const QStringList parts = text.split(',');
    if (parts.size() != 5)
        return std::nullopt;
    std::array<float, 5> numbers{};
    for (int i = 0; i < 5; ++i) {
        bool ok = false;
        numbers[std::size_t(i)] = parts[i].toFloat(&ok);
        if (!ok || !std::isfinite(numbers[std::size_t(i)]))
            return std::nullopt;
    }
    return CameraPose{QVector3D(numbers[0], numbers[1], numbers[2]), numbers[3], numbers[4]};
}

CameraPose CameraPose::of(const Camera &camera)
{
    // apply() makes orientation = Y(-yaw) * X(pitch): the right vector is (cos yaw, 0, sin yaw),
    // and forward's height and up's height are sin and cos of the pitch. Both ratios are free of
    // the quaternion's length, which the turns do not keep at 1.
    constexpr double kDegrees = 57.29577951308232;
    const QVector3D right = camera.right(), forward = camera.forward(), up = camera.up();
    return {camera.position, float(std::atan2(double(right.z()), double(right.x())) * kDegrees),
            float(std::atan2(double(forward.y()), double(up.y())) * kDegrees)};
}

QString CameraPose::text() const
{
    QString out;
    for (const float value : {position.x(), position.y(), position.z(), yaw, pitch}) {
        char digits[32];
        // Shortest round trip, and never "-0".
        const std::to_chars_result end = std::to_chars(digits, digits + sizeof digits, value == 0.0f ? 0.0f : value);
        if (!out.isEmpty())
            out += ',';
        out += QString::fromLatin1(digits, int(end.ptr - digits));
    }
    return out;
}

void CameraPose::apply(Camera &camera) const
{
    camera.orientation = QQuaternion();
    camera.setPosition(position);
    camera.rotate(QQuaternion::fromAxisAndAngle(QVector3D(0, 1, 0), -yaw));
    camera.rotate(QQuaternion::fromAxisAndAngle(camera.right(), pitch));
}
