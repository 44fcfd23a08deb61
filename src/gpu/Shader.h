#pragma once

#include <cstdint>
#include <cstdlib>
#include <istream>
#include <map>
#include <memory>
#include <string>
#include <string_view>

// Frees a buffer that came from the C allocator.
struct CFree {
    void operator()(char *p) const { std::free(p); }
};

// A NUL-terminated text allocated with malloc; null means the expansion failed.
using SourceText = std::unique_ptr<char, CFree>;

// Reads the file open on `stream` (whose path is `filePath`) and returns its text with every
// `#include "name"` replaced by the named file's expanded text, each name resolved against the
// directory of the file that holds the directive. Null when an included file cannot be opened
// or read, when a directive has no closing quote or a name longer than 255 characters, or when
// a file includes itself directly or through others.
SourceText loadShaderSource(const char *filePath, std::istream &stream);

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
    void setInt(std::string_view name, std::int32_t i);
    void setFloat(std::string_view name, float f);

    std::uint32_t program = 0;
    std::map<std::string, std::int32_t, std::less<>> uniformLocations;
};
