#version 410 core
// Geometry pass, a user model's opaque (and blended, drawn opaque) materials.

#include "geometry_model.glsl"
