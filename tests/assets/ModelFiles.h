#pragma once

#include "GltfWriter.h"

#include <QColor>
#include <QImage>
#include <QString>

#include <string>

namespace vantorel::test {

// A square of side 2 * half in the xy plane facing +z, counter-clockwise seen from there, its
// texture upright: uv (0, 0), the image's top-left corner, at (-half, +half).
scenegen::MeshData facingSquare(float half = 1.0f);
// One colour everywhere, RGBA.
QImage solidImage(int width, int height, QColor color);
// The image as PNG bytes.
std::string pngBytes(const QImage &image);
// A Collada file whose one node holds a camera: a model without geometry.
std::string cameraOnlyCollada();
// `bytes` into `path`; fails the test when it cannot.
void writeFile(const QString &path, const std::string &bytes);

} // namespace vantorel::test
