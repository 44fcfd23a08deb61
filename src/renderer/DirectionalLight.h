#pragma once

#include <glm/vec3.hpp>

struct DirectionalLight {
    glm::vec3 direction{0.0f}; // direction the light travels, not normalised
    glm::vec3 color{0.0f};
    float intensity = 0.0f;    // set by the renderer's set-up
};
