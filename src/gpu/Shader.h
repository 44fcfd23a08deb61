#pragma once

#include "gpu/ShaderSource.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

// One linked GLSL program built from a vertex, a fragment and an optional geometry source file,
// with a per-program cache of uniform locations so each name is queried from OpenGL once.
class Shader {
public:
    Shader() = default;
    ~Shader();
    Shader(const Shader &) = delete;
    Shader &operator=(const Shader &) = delete;

    // geometryPath may be null (two-stage program). Logs the cause and returns false on failure;
    // a link failure leaves the unlinked program in `program`.
    bool create(const char *vertexPath, const char *fragmentPath, const char *geometryPath = nullptr);

    // Cached location of `name`; names the program lacks are cached as -1 too.
    std::int32_t uniformLocation(std::string_view name);

    // The caller makes `program` current first; none of these binds it.
    void setMat4(std::string_view name, const float *m);
    void setVec3(std::string_view name, const float *v);
    void setVec4(std::string_view name, const float *v);
    void setInt(std::string_view name, std::int32_t i);
    void setFloat(std::string_view name, float f);

    std::uint32_t program = 0;
    std::map<std::string, std::int32_t, std::less<>> uniformLocations;
};
