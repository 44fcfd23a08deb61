#pragma once

#include <glad/gl.h>

#include <QByteArray>
#include <QImage>

// The displayed picture as the user sees it: read from the framebuffer the frame ended in (the
// widget's, or a capture's own), and as the bytes of a PNG file.
struct FrameImage {
    // Colour attachment 0 of `framebuffer`, width x height, top row first, RGB888. Leaves the
    // read-framebuffer binding as it found it.
    static QImage read(GLuint framebuffer, int width, int height);
    // Empty when the image cannot be encoded.
    static QByteArray png(const QImage &image);
};
