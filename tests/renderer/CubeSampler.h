#pragma once

#include "texcontainer/TextureData.h"

#include <glm/vec3.hpp>

namespace vantorel::test {

// Level-0 bilinear lookup of a half-float cube map on the CPU, with OpenGL's face selection and
// orientation, for comparing rendered sky pixels with the environment file.
glm::vec3 sampleCube(const texcontainer::TextureData &cube, const glm::vec3 &direction);

// Half-float to float for RGBA16F data.
float halfToFloat(unsigned short h);

} // namespace vantorel::test
