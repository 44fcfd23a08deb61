/*
 * Makes and deletes the OpenGL names that GlName handles own, one name per call. The generators
 * share one template that takes the address of glad's function pointer, because that address is a
 * compile-time constant while the pointer itself is filled in at run time. Each call therefore
 * needs glad loaded and a context current.
 */
#include "gpu/GlName.h"

#include <glad/gl.h>

namespace {

// Slot is glad's entry point variable, read at call time.
template <auto *Slot>
std::uint32_t generateOne()
{
    // Stays 0, the handle's empty value, if the call writes no name.
    GLuint name = 0;
    (*Slot)(1, &name);
    return name;
}

} // namespace

std::uint32_t GlFramebufferKind::generate() { return generateOne<&glad_glGenFramebuffers>(); }
void GlFramebufferKind::destroy(std::uint32_t name) { glDeleteFramebuffers(1, &name); }

std::uint32_t GlRenderbufferKind::generate() { return generateOne<&glad_glGenRenderbuffers>(); }
void GlRenderbufferKind::destroy(std::uint32_t name) { glDeleteRenderbuffers(1, &name); }

std::uint32_t GlTextureKind::generate() { return generateOne<&glad_glGenTextures>(); }
void GlTextureKind::destroy(std::uint32_t name) { glDeleteTextures(1, &name); }

std::uint32_t GlSamplerKind::generate() { return generateOne<&glad_glGenSamplers>(); }
void GlSamplerKind::destroy(std::uint32_t name) { glDeleteSamplers(1, &name); }

std::uint32_t GlVertexArrayKind::generate() { return generateOne<&glad_glGenVertexArrays>(); }
void GlVertexArrayKind::destroy(std::uint32_t name) { glDeleteVertexArrays(1, &name); }

std::uint32_t GlBufferKind::generate() { return generateOne<&glad_glGenBuffers>(); }
void GlBufferKind::destroy(std::uint32_t name) { glDeleteBuffers(1, &name); }

void GlProgramKind::destroy(std::uint32_t name) { glDeleteProgram(name); }
void GlShaderKind::destroy(std::uint32_t name) { glDeleteShader(name); }
