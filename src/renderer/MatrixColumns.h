#pragma once

#include <glm/gtc/type_ptr.hpp>
#include <glm/mat4x4.hpp>

#include <algorithm>
#include <array>

// A matrix as the 16 column-major floats that the render objects and the captures store.
inline std::array<float, 16> columns(const glm::mat4 &m)
{
    std::array<float, 16> out;
    std::copy_n(glm::value_ptr(m), 16, out.begin());
    return out;
}
