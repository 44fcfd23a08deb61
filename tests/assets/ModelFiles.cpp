/*
 * Builds the small inputs the model tests feed to the importer: a square, one-colour images, PNG
 * bytes, a Collada text without geometry, and the files that hold them. Problems are reported
 * through gtest checks, so the helpers belong inside a running test.
 */
#include "ModelFiles.h"

#include <QBuffer>
#include <QFile>

#include <gtest/gtest.h>

namespace vantorel::test {

scenegen::MeshData facingSquare(float half)
{
    scenegen::MeshData square;
    const glm::vec3 n(0.0f, 0.0f, 1.0f);
    // Tests pick corners by this order of adding: vertex 1 is the top right, (half, half, 0).
    const std::uint32_t topLeft = square.addVertex({{-half, half, 0.0f}, n, {0.0f, 0.0f}});
    const std::uint32_t topRight = square.addVertex({{half, half, 0.0f}, n, {1.0f, 0.0f}});
    const std::uint32_t bottomRight = square.addVertex({{half, -half, 0.0f}, n, {1.0f, 1.0f}});
    const std::uint32_t bottomLeft = square.addVertex({{-half, -half, 0.0f}, n, {0.0f, 1.0f}});
    square.addQuad(bottomLeft, bottomRight, topRight, topLeft);
    return square;
}

QImage solidImage(int width, int height, QColor color)
{
    QImage image(width, height, QImage::Format_RGBA8888);
    image.fill(color);
    return image;
}

std::string pngBytes(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // A non-fatal check, since gtest's fatal ones need a function that returns void.
    EXPECT_TRUE(image.save(&buffer, "PNG"));
    return bytes.toStdString();
}

std::string cameraOnlyCollada()
{
    return R"(<?xml version="1.0" encoding="utf-8"?>
<COLLADA xmlns="http://www.collada.org/2005/11/COLLADASchema" version="1.4.1">
  <library_cameras><camera id="c"><optics><technique_common><perspective><yfov>45</yfov>
    <znear>0.1</znear><zfar>100</zfar></perspective></technique_common></optics></camera></library_cameras>
  <library_visual_scenes><visual_scene id="s"><node id="n"><instance_camera url="#c"/></node></visual_scene>
  </library_visual_scenes><scene><instance_visual_scene url="#s"/></scene>
</COLLADA>)";
}

void writeFile(const QString &path, const std::string &bytes)
{
    QFile file(path);
    // A failed assert leaves only this function; the calling test carries on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(bytes.data(), qint64(bytes.size())), qint64(bytes.size()));
}

} // namespace vantorel::test
