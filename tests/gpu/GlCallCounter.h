#pragma once

#include <glad/gl.h>

#include <vector>

namespace vantorel::test {

// While alive, routes glGetUniformLocation through a wrapper that counts the calls and then calls
// the real entry point, so tests can see which lookups reach OpenGL.
class UniformLocationCounter {
public:
    UniformLocationCounter()
    {
        original = glad_glGetUniformLocation;
        calls = 0;
        glad_glGetUniformLocation = &counting;
    }
    ~UniformLocationCounter() { glad_glGetUniformLocation = original; }
    UniformLocationCounter(const UniformLocationCounter &) = delete;
    UniformLocationCounter &operator=(const UniformLocationCounter &) = delete;

    int count() const { return calls; }

private:
    static GLint GLAD_API_PTR counting(GLuint program, const GLchar *name)
    {
        ++calls;
        return original(program, name);
    }
    static inline PFNGLGETUNIFORMLOCATIONPROC original = nullptr;
    static inline int calls = 0;
};

// While alive, records every shader object name that glCreateShader returns.
class CreatedShaders {
public:
    CreatedShaders()
    {
        original = glad_glCreateShader;
        names().clear();
        glad_glCreateShader = &recording;
    }
    ~CreatedShaders() { glad_glCreateShader = original; }
    CreatedShaders(const CreatedShaders &) = delete;
    CreatedShaders &operator=(const CreatedShaders &) = delete;

    static std::vector<GLuint> &names()
    {
        static std::vector<GLuint> list;
        return list;
    }

private:
    static GLuint GLAD_API_PTR recording(GLenum type)
    {
        const GLuint name = original(type);
        names().push_back(name);
        return name;
    }
    static inline PFNGLCREATESHADERPROC original = nullptr;
};

} // namespace vantorel::test
