#pragma once

#include <cstdint>
#include <utility>

// One OpenGL name and the duty to delete it: move-only, deleted by its kind's deleter when the
// handle is destroyed or given another name. 0 means no object and is never deleted. It reads as
// the plain name wherever one is expected (glBindVertexArray(vao), name != 0), so a class can keep
// a public name member and still own it.
template <typename Kind>
class GlName {
public:
    GlName() = default;
    // Takes ownership of a name made elsewhere (glCreateProgram, glCreateShader).
    explicit GlName(std::uint32_t adopted) : name(adopted) {}
    ~GlName() { reset(); }
    GlName(const GlName &) = delete;
    GlName &operator=(const GlName &) = delete;
    GlName(GlName &&other) noexcept : name(std::exchange(other.name, 0)) {}
    GlName &operator=(GlName &&other) noexcept
    {
        if (this != &other) {
            reset();
            name = std::exchange(other.name, 0);
        }
        return *this;
    }

    // A fresh name from the kind's glGen* call (kinds made by glCreate* have none).
    static GlName generate() { return GlName(Kind::generate()); }

    operator std::uint32_t() const { return name; }
    // Deletes the held name now; the handle is empty afterwards.
    void reset()
    {
        if (name != 0)
            Kind::destroy(name);
        name = 0;
    }

private:
    std::uint32_t name = 0;
};

// The kinds: each deletes with its own glDelete* call. Defined in GlName.cpp so that a header
// holding names needs no GL header.
struct GlFramebufferKind {
    static std::uint32_t generate();
    static void destroy(std::uint32_t name);
};
struct GlRenderbufferKind {
    static std::uint32_t generate();
    static void destroy(std::uint32_t name);
};
struct GlTextureKind {
    static std::uint32_t generate();
    static void destroy(std::uint32_t name);
};
struct GlSamplerKind {
    static std::uint32_t generate();
    static void destroy(std::uint32_t name);
};
struct GlVertexArrayKind {
    static std::uint32_t generate();
    static void destroy(std::uint32_t name);
};
struct GlBufferKind {
    static std::uint32_t generate();
    static void destroy(std::uint32_t name);
};
struct GlProgramKind {
    static void destroy(std::uint32_t name);
};
struct GlShaderKind {
    static void destroy(std::uint32_t name);
};

using FramebufferName = GlName<GlFramebufferKind>;
using RenderbufferName = GlName<GlRenderbufferKind>;
using TextureName = GlName<GlTextureKind>;
using SamplerName = GlName<GlSamplerKind>;
using VertexArrayName = GlName<GlVertexArrayKind>;
using BufferName = GlName<GlBufferKind>;
using ProgramName = GlName<GlProgramKind>;
using ShaderName = GlName<GlShaderKind>;
