/*
 * Puts decoded texture containers into OpenGL textures with immutable storage, and makes empty
 * ones to render into. A load runs from loadFromFile through loadFromData, which stops on a read
 * error or a wrong target, to upload, which checks the driver's limits, allocates the levels and
 * copies the images in. Filters and optional mipmaps come last and act on the texture that upload
 * leaves bound to the active unit. Dynamic textures take a separate path: createDynamic records
 * its parameters in the members, and resize passes them back to it to build the replacement.
 */
#include "gpu/Texture.h"

#include "texcontainer/Loader.h"
#include "texcontainer/TextureData.h"

#include <glad/gl.h>

#include <QDebug>

#include <algorithm>
#include <string>

using namespace texcontainer;

namespace {

// The largest extent, in texels, OpenGL takes for a texture of this target, and its layer limit.
struct SizeLimit {
    GLint side = 0;
    // Stays 1 for targets that are not arrays, as only those query the driver's layer limit.
    GLint layers = 1;
};

SizeLimit sizeLimit(Target target)
{
    SizeLimit limit;
    // Cube maps and 3D textures have limits of their own; 1D, 2D and their arrays share the 2D
    // one.
    const GLenum side = target == TARGET_CUBE || target == TARGET_CUBE_ARRAY ? GL_MAX_CUBE_MAP_TEXTURE_SIZE
        : target == TARGET_3D                                                 ? GL_MAX_3D_TEXTURE_SIZE
                                                                              : GL_MAX_TEXTURE_SIZE;
    glGetIntegerv(side, &limit.side);
    if (isTargetArray(target))
        glGetIntegerv(GL_MAX_ARRAY_TEXTURE_LAYERS, &limit.layers);
    return limit;
}

bool isLinearFilter(std::uint32_t filter)
{
    // GL_NEAREST_MIPMAP_LINEAR counts as linear too: it takes the nearest texel in each level but
    // blends two levels.
    return filter != GL_NEAREST && filter != GL_NEAREST_MIPMAP_NEAREST;
}

// Why OpenGL would not give this texture what the file holds, checked before anything is made;
// empty when it can.
std::string uploadProblem(const TextureData &texture, Format format, const GlFormat &gl, std::uint32_t minFilter,
                          std::uint32_t magFilter)
{
    const SizeLimit limit = sizeLimit(texture.target());
    const Extent base = texture.extent(0);
    // OpenGL counts the layers of a cube array in faces, so 3 cubes need 18 layers.
    const std::uint32_t layers = texture.layers() * (texture.target() == TARGET_CUBE_ARRAY ? 6u : 1u);
    // Depth counts as a side only for a 3D texture; array layers are held to their own limit.
    const std::uint32_t side = std::max({base.x, base.y, texture.target() == TARGET_3D ? base.z : 1u});
    if (side > std::uint32_t(limit.side))
        return "larger than this OpenGL's limit of " + std::to_string(limit.side) + " texels a side";
    if (layers > std::uint32_t(limit.layers))
        return "more layers than this OpenGL's limit of " + std::to_string(limit.layers);
    if (gl.internalFormat == 0)
        return std::string("no OpenGL format for ") + formatName(format);
    // Integer texels cannot be filtered: with a linear filter the texture is incomplete and reads black.
    if (isInteger(format) && (isLinearFilter(minFilter) || isLinearFilter(magFilter)))
        return std::string("integer format ") + formatName(format) + " with a linear filter";
    return {};
}

// Errors left by earlier calls would be taken for the upload's own.
void clearGlErrors()
{
    // Each glGetError call takes off one recorded error, hence the loop. The bound of 16 ends it
    // even if the driver keeps reporting one, as it may without a usable context.
    for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
    }
}

void setSwizzles(GLenum glTarget, const std::array<std::uint32_t, 4> &swizzles)
{
    glTexParameteri(glTarget, GL_TEXTURE_SWIZZLE_R, GLint(swizzles[0]));
    glTexParameteri(glTarget, GL_TEXTURE_SWIZZLE_G, GLint(swizzles[1]));
    glTexParameteri(glTarget, GL_TEXTURE_SWIZZLE_B, GLint(swizzles[2]));
    glTexParameteri(glTarget, GL_TEXTURE_SWIZZLE_A, GLint(swizzles[3]));
}

// Where one image of a loaded texture goes.
struct ImageRegion {
    GLenum target;
    int dimensions;
    GLint x, y, z;
    GLsizei width, height, depth;
};

ImageRegion regionFor(Target target, GLenum glTarget, std::uint32_t layer, std::uint32_t face, std::uint32_t faces,
                      Extent extent)
{
    // These values already fit TARGET_2D: the whole level at offset 0 in two dimensions. The cases
    // below change only what differs for their target.
    ImageRegion r{glTarget, 2, 0, 0, 0, GLsizei(extent.x), GLsizei(extent.y), GLsizei(extent.z)};
    switch (target) {
    case TARGET_1D:
        r.dimensions = 1;
        break;
    case TARGET_1D_ARRAY:
        // A 1D array is addressed as a 2D image with one row per layer: layer 3 goes to y = 3 with
        // height 1.
        r.y = GLint(layer);
        r.height = 1;
        break;
    case TARGET_CUBE:
        // The six face targets are consecutive values, so face 2 gives
        // GL_TEXTURE_CUBE_MAP_POSITIVE_Y.
        r.target = GL_TEXTURE_CUBE_MAP_POSITIVE_X + face;
        break;
    case TARGET_2D_ARRAY:
        r.dimensions = 3;
        r.z = GLint(layer);
        r.depth = 1;
        break;
    case TARGET_3D:
        r.dimensions = 3;
        break;
    case TARGET_CUBE_ARRAY:
        r.dimensions = 3;
        // Faces lie next to each other within their cube: with 6 faces, layer 2 and face 3 go to
        // slice 2 * 6 + 3 = 15.
        r.z = GLint(layer * faces + face);
        r.depth = 1;
        break;
    default:
        break;
    }
    return r;
}

void uploadImage(const ImageRegion &r, GLint level, const GlFormat &gl, bool compressed, const void *pixels,
                 GLsizei size)
{
    // Compressed blocks are described by the internal format and a byte count; plain texels by the
    // external format and type they have in memory, where `size` plays no part.
    if (compressed) {
        if (r.dimensions == 1)
            glCompressedTexSubImage1D(r.target, level, r.x, r.width, gl.internalFormat, size, pixels);
        else if (r.dimensions == 2)
            glCompressedTexSubImage2D(r.target, level, r.x, r.y, r.width, r.height, gl.internalFormat, size, pixels);
        else
            glCompressedTexSubImage3D(r.target, level, r.x, r.y, r.z, r.width, r.height, r.depth, gl.internalFormat,
                                      size, pixels);
    } else {
        if (r.dimensions == 1)
            glTexSubImage1D(r.target, level, r.x, r.width, gl.externalFormat, gl.type, pixels);
        else if (r.dimensions == 2)
            glTexSubImage2D(r.target, level, r.x, r.y, r.width, r.height, gl.externalFormat, gl.type, pixels);
        else
            glTexSubImage3D(r.target, level, r.x, r.y, r.z, r.width, r.height, r.depth, gl.externalFormat, gl.type,
                            pixels);
    }
}

} // namespace

bool Texture::loadFromFile(const char *path, bool srgb, std::uint32_t minFilter, std::uint32_t magFilter,
                           float maxAnisotropy, bool generateMipmaps, Target requiredTarget)
{
    return loadFromData(tryLoadFile(path), path, srgb, minFilter, magFilter, maxAnisotropy, generateMipmaps,
                        requiredTarget);
}

std::string Texture::targetProblem(const TextureData &texture, Target requiredTarget)
{
    // An empty texture has no target worth comparing, so it passes here.
    if (texture.empty() || requiredTarget == TARGET_INVALID || texture.target() == requiredTarget)
        return {};
    return std::string("holds a ") + targetName(texture.target()) + " texture, not a " + targetName(requiredTarget);
}

bool Texture::loadFromData(LoadResult read, const char *path, bool srgb, std::uint32_t minFilter,
                           std::uint32_t magFilter, float maxAnisotropy, bool generateMipmaps, Target requiredTarget)
{
    // A read error takes precedence: the target is compared only when the read itself succeeded.
    if (read.error.empty())
        read.error = targetProblem(read.texture, requiredTarget);
    if (!read.error.empty()) {
        loadError = read.error;
        qDebug() << "Failed to load texture: " << path;
        return false;
    }
    // The reason is already in loadError when upload returns false.
    if (!upload(read.texture, srgb, minFilter, magFilter)) {
        qDebug() << "Failed to create texture: " << path;
        return false;
    }
    const GLenum glTarget = translateTarget(target);
    this->minFilter = minFilter;
    this->magFilter = magFilter;
    applyFilters(glTarget, maxAnisotropy);
    // The storage has a fixed level count, so this recomputes the existing levels above the base,
    // replacing those from the file, and adds none.
    if (generateMipmaps)
        glGenerateMipmap(glTarget);
    name = path;
    return true;
}

bool Texture::upload(const TextureData &texture, bool srgb, std::uint32_t minFilter, std::uint32_t magFilter)
{
    target = texture.target();
    // The sRGB choice has to precede the translation, because the internal format used for storage
    // and for compressed uploads follows from it.
    format = srgb ? srgbVariant(texture.format()) : texture.format();
    glFormat = translate(format, texture.swizzles());
    swizzles = glFormat.swizzles;
    const GLenum glTarget = translateTarget(target);
    const GLsizei levelCount = GLsizei(texture.levels());
    // Rectangle textures skip these checks and reach the default case of the switch below, which
    // gives their own message.
    if (!isTargetRect(target)) {
        loadError = uploadProblem(texture, format, glFormat, minFilter, magFilter);
        if (!loadError.empty())
            return false;
    }
    clearGlErrors();

    id = TextureName::generate();
    glBindTexture(glTarget, id);
    glTexParameteri(glTarget, GL_TEXTURE_BASE_LEVEL, 0);
    // The last level index, not the count: a file with 10 levels sets 9.
    glTexParameteri(glTarget, GL_TEXTURE_MAX_LEVEL, levelCount - 1);
    setSwizzles(glTarget, swizzles);

    const Extent base = texture.extent(0);
    const GLenum internal = glFormat.internalFormat;
    // One call allocates all levels, after which only sub-image calls may fill them. The layout
    // must match the offsets regionFor gives out.
    switch (target) {
    case TARGET_1D:
        glTexStorage1D(glTarget, levelCount, internal, GLsizei(base.x));
        break;
    case TARGET_1D_ARRAY:
        // The layers take the place of the height, one row each.
        glTexStorage2D(glTarget, levelCount, internal, GLsizei(base.x), GLsizei(texture.layers()));
        break;
    case TARGET_2D:
    case TARGET_CUBE:
        // For a cube map this single call allocates all six faces.
        glTexStorage2D(glTarget, levelCount, internal, GLsizei(base.x), GLsizei(base.y));
        break;
    case TARGET_2D_ARRAY:
    case TARGET_CUBE_ARRAY:
        // The depth is in slices: 4 cubes of 6 faces take 24.
        glTexStorage3D(glTarget, levelCount, internal, GLsizei(base.x), GLsizei(base.y),
                       GLsizei(texture.layers() * texture.faces()));
        break;
    case TARGET_3D:
        glTexStorage3D(glTarget, levelCount, internal, GLsizei(base.x), GLsizei(base.y), GLsizei(base.z));
        break;
    default:
        loadError = "rectangle textures have no immutable storage here";
        return false;
    }

    // Images are tightly packed; OpenGL's default 4-byte row alignment would read rows of
    // RGB8 or odd-width images past their end.
    GLint alignment = 4;
    // The pixel store setting belongs to the context, not to the texture, so the previous value is
    // kept and put back after the uploads.
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const bool compressed = isCompressed(format);
    for (std::uint32_t layer = 0; layer < texture.layers(); ++layer) {
        for (std::uint32_t face = 0; face < texture.faces(); ++face) {
            for (std::uint32_t level = 0; level < texture.levels(); ++level) {
                const ImageRegion region =
                    regionFor(target, glTarget, layer, face, texture.faces(), texture.extent(level));
                uploadImage(region, GLint(level), glFormat, compressed, texture.data(layer, face, level),
                            GLsizei(texture.imageSize(level)));
            }
        }
    }
    // Restored before the error check, so that a refused upload leaves the setting as it was too.
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    // What the checks above cannot know: a format this implementation does not store (PVRTC, the
    // scaled formats), storage it cannot allocate.
    if (const GLenum error = glGetError(); error != GL_NO_ERROR) {
        // The code is printed in hexadecimal, as the GL headers list it: GL_OUT_OF_MEMORY shows as
        // 0x505.
        loadError = "OpenGL refused the texture (error 0x" + QString::number(error, 16).toStdString() + ")";
        // More than one error may be recorded; the rest must not be blamed on later calls.
        clearGlErrors();
        id.reset();
        return false;
    }
    return true;
}

void Texture::applyFilters(std::uint32_t glTarget, float maxAnisotropy) const
{
    glTexParameteri(glTarget, GL_TEXTURE_MIN_FILTER, GLint(minFilter));
    glTexParameteri(glTarget, GL_TEXTURE_MAG_FILTER, GLint(magFilter));
    // With 0 or less the parameter is not touched, and a new texture keeps OpenGL's default;
    // resize relies on this.
    if (maxAnisotropy > 0.0f)
        glTexParameterf(glTarget, GL_TEXTURE_MAX_ANISOTROPY_EXT, maxAnisotropy);
}

bool Texture::createDynamic(std::int32_t width, std::int32_t height, std::int32_t levels, Format format,
                            Target target, std::uint32_t minFilter, std::uint32_t magFilter, float maxAnisotropy,
                            bool generateMipmaps)
{
    // Refused before any member changes, so a texture already held stays intact.
    if (isCompressed(format)) {
        qDebug() << "Dynamic texture can not be a compressed format";
        return false;
    }
    // There is no file to supply a channel order, so the format's own swizzles are used.
    glFormat = translate(format, formatSwizzles(format));
    swizzles = glFormat.swizzles;
    this->target = target;
    this->format = format;
    this->minFilter = minFilter;
    this->magFilter = magFilter;
    this->levels = std::uint32_t(levels);
    const GLenum glTarget = translateTarget(target);

    id = TextureName::generate();
    glBindTexture(glTarget, id);
    glTexParameteri(glTarget, GL_TEXTURE_BASE_LEVEL, 0);
    // A single level needs no setting: for immutable storage OpenGL clamps the level range to the
    // levels allocated.
    if (levels > 1)
        glTexParameteri(glTarget, GL_TEXTURE_MAX_LEVEL, levels - 1);
    setSwizzles(glTarget, swizzles);
    applyFilters(glTarget, maxAnisotropy);

    if (target != TARGET_2D && target != TARGET_CUBE)
        return false;
    // For a cube map, width and height are those of each face and must be equal.
    glTexStorage2D(glTarget, levels, glFormat.internalFormat, width, height);
    if (generateMipmaps || levels > 1)
        glGenerateMipmap(glTarget);
    return true;
}

void Texture::resize(std::int32_t width, std::int32_t height)
{
    if (id == 0) {
        qDebug() << "Trying to resize a texture that has not been created";
        return;
    }
    // No queued command may still use the old texture.
    glFinish();
    id.reset();
    // The members are passed by value, so createDynamic can overwrite them while using its
    // arguments. Despite the final false, it still generates mipmaps when there is more than one
    // level.
    if (!createDynamic(width, height, std::int32_t(levels), format, target, minFilter, magFilter, 0.0f, false))
        qDebug() << "Failed to resize texture";
}
