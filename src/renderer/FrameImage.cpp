/*
 * Copies a framebuffer's colour into a top-down QImage and encodes such images as PNG bytes in
 * memory.
 */
#include "renderer/FrameImage.h"

#include <QBuffer>
#include <QImageWriter>

QImage FrameImage::read(GLuint framebuffer, int width, int height)
{
    // Four bytes a pixel make each scan line exactly width * 4 bytes, which matches the pack
    // alignment of 4 set below; alpha is dropped at the end.
    QImage out(width, height, QImage::Format_RGBA8888);
    GLint previous = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    for (int y = 0; y < height; ++y) // OpenGL's row 0 is the bottom of the picture
        glReadPixels(0, height - 1 - y, width, 1, GL_RGBA, GL_UNSIGNED_BYTE, out.scanLine(y));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(previous));
    return out.convertToFormat(QImage::Format_RGB888);
}

QByteArray FrameImage::png(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "PNG");
    return writer.write(image) ? bytes : QByteArray();
}
