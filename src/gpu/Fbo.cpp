#include "gpu/Fbo.h"

#include "gpu/Texture.h"

#include <glad/gl.h>

#include <QDebug>

#include <algorithm>

int maxFramebufferSide()
{
    GLint texture = 0;
    GLint viewport[2] = {};
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &texture);
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewport);
    return std::min({texture, viewport[0], viewport[1]});
}

// The tests both attach operations make first.
bool Fbo::canAttach(const Texture *texture) const
{
    if (!texture) {
        qDebug() << "Fbo passed an invalid texture pointer";
        return false;
    }
    if (created) {
        qDebug() << "Fbo already created";
        return false;
    }
    return true;
}

bool Fbo::attachTexture(Texture *texture)
{
    if (!canAttach(texture))
        return false;
    if (texcontainer::isCompressed(texture->format)) {
        qDebug() << "Fbo attachment can't be in a compressed format";
        return false;
    }
    if (colorCount >= kMaxColorAttachments) {
        qDebug() << "Fbo has already reached the maximum allowed attachments";
        return false;
    }
    colorTextures[colorCount++] = texture;
    return true;
}

bool Fbo::setDepthTexture(Texture *texture)
{
    if (!canAttach(texture))
        return false;
    if (depthTexture) {
        qDebug() << "Fbo already has a depth texture";
        return false;
    }
    if (texcontainer::isCompressed(texture->format)) {
        qDebug() << "Fbo attachment should not be in a compressed format";
        return false;
    }
    depthTexture = texture;
    return true;
}

// Generates and binds a new framebuffer and attaches level 0 of every listed texture.
void Fbo::buildAttachments() const
{
    std::array<GLenum, kMaxColorAttachments> drawBuffers{};
    for (std::uint32_t i = 0; i < colorCount; ++i) {
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + i, GL_TEXTURE_2D, colorTextures[i]->id, 0);
        drawBuffers[i] = GL_COLOR_ATTACHMENT0 + i;
    }
    glDrawBuffers(GLsizei(colorCount), drawBuffers.data());
    if (depthTexture)
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depthTexture->id, 0);
}

void Fbo::finishBuild()
{
    created = true;
    // Context-wide state: once on it stays on for every framebuffer.
    if (srgb)
        glEnable(GL_FRAMEBUFFER_SRGB);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

bool Fbo::create(bool srgb)
{
    if (created) {
        qDebug() << "Fbo already created";
        return false;
    }
    this->srgb = srgb;
    // A retry after an incomplete build replaces that framebuffer rather than leaking it.
    id.reset();
    id = FramebufferName::generate();
    glBindFramebuffer(GL_FRAMEBUFFER, id);
    buildAttachments();
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        qDebug() << "Fbo is not complete";
        return false;
    }
    finishBuild();
    return true;
}

void Fbo::resize()
{
    // One never built, or whose build failed, is built all the same from the listed textures and
    // the sRGB choice create() was given (none: false); the log entry says so.
    if (id == 0 || !created)
        qDebug() << "Trying to resize a fbo that has not been created";
    // The old framebuffer may still be in use by queued commands.
    glFinish();
    id.reset();
    id = FramebufferName::generate();
    glBindFramebuffer(GL_FRAMEBUFFER, id);
    buildAttachments();
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        qDebug() << "Fbo is not complete";
    finishBuild();
}

void Fbo::bind() const
{
    glBindFramebuffer(GL_FRAMEBUFFER, id);
}
