#version 410 core
// Geometry pass, a user model's alphaMode MASK materials.

#define ALPHA_MASK
#include "geometry_model.glsl"
