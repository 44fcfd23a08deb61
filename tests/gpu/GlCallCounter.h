#pragma once

#include <glad/gl.h>

#include <type_traits>
#include <vector>

namespace vantorel::test {

// While alive, routes one glad entry point (e.g. CallCounter<&glad_glGetUniformLocation>) through
// a wrapper that counts the calls, records what they returned and calls the real entry point, so
// a test sees which calls reach OpenGL. Not reentrant: one counter per entry point at a time.
template <auto *Slot, typename Proc = std::remove_reference_t<decltype(*Slot)>>
class CallCounter;

template <auto *Slot, typename R, typename... Args>
class CallCounter<Slot, R(GLAD_API_PTR *)(Args...)> {
public:
    using Proc = R(GLAD_API_PTR *)(Args...);

    CallCounter()
    {
        original = *Slot;
        calls = 0;
        returned().clear();
        *Slot = &counting;
    }
    ~CallCounter() { *Slot = original; }
    CallCounter(const CallCounter &) = delete;
    CallCounter &operator=(const CallCounter &) = delete;

    int count() const { return calls; }
    // What each call returned, in call order (only for entry points that return a value).
    static std::vector<std::conditional_t<std::is_void_v<R>, int, R>> &returned()
    {
        static std::vector<std::conditional_t<std::is_void_v<R>, int, R>> values;
        return values;
    }

private:
    static R GLAD_API_PTR counting(Args... args)
    {
        ++calls;
        if constexpr (std::is_void_v<R>) {
            original(args...);
        } else {
            const R result = original(args...);
            returned().push_back(result);
            return result;
        }
    }

    static inline Proc original = nullptr;
    static inline int calls = 0;
};

// While alive, routes one glGen* entry point (e.g. NameRecorder<&glad_glGenTextures>) through a
// wrapper that records every name it hands out, in call order, so a test can check afterwards
// that each was deleted. Not reentrant: one recorder per entry point at a time.
template <auto *Slot>
class NameRecorder {
public:
    NameRecorder()
    {
        original = *Slot;
        recorded.clear();
        *Slot = &recording;
    }
    ~NameRecorder() { *Slot = original; }
    NameRecorder(const NameRecorder &) = delete;
    NameRecorder &operator=(const NameRecorder &) = delete;

    // Also readable after the recorder is gone, until the next one starts.
    static const std::vector<GLuint> &names() { return recorded; }

private:
    static void GLAD_API_PTR recording(GLsizei n, GLuint *out)
    {
        original(n, out);
        recorded.insert(recorded.end(), out, out + n);
    }

    static inline std::remove_reference_t<decltype(*Slot)> original = nullptr;
    static inline std::vector<GLuint> recorded;
};

// The names deleted while DeleteRecorders are alive, in call order, each with the entry point
// that deleted it (&glad_glDeleteBuffers, ...).
struct Deletion {
    const void *entryPoint;
    GLuint name;
    bool operator==(const Deletion &other) const { return entryPoint == other.entryPoint && name == other.name; }
};
inline std::vector<Deletion> &deletions()
{
    static std::vector<Deletion> log;
    return log;
}

// While alive, routes one glDelete* entry point (e.g. DeleteRecorder<&glad_glDeleteBuffers>)
// through a wrapper that appends what it deletes to deletions(), so a test sees the order in which
// names of several kinds go. Not reentrant: one recorder per entry point at a time.
template <auto *Slot>
class DeleteRecorder {
public:
    DeleteRecorder()
    {
        original = *Slot;
        *Slot = &recording;
    }
    ~DeleteRecorder() { *Slot = original; }
    DeleteRecorder(const DeleteRecorder &) = delete;
    DeleteRecorder &operator=(const DeleteRecorder &) = delete;

private:
    static void GLAD_API_PTR recording(GLsizei n, const GLuint *names)
    {
        for (GLsizei i = 0; i < n; ++i)
            deletions().push_back({reinterpret_cast<const void *>(Slot), names[i]});
        original(n, names);
    }

    static inline std::remove_reference_t<decltype(*Slot)> original = nullptr;
};

} // namespace vantorel::test
