// Tangent space of the geometry pass's normal maps (docs/gbuffer.md, docs/assets.md).
#ifndef VANTOREL_TANGENT_FRAME_GLSL
#define VANTOREL_TANGENT_FRAME_GLSL

// Orthonormal frame (tangent, bitangent, n) from the interpolated mesh vectors: the tangent made
// perpendicular to the unit normal n, the bitangent n x tangent on the side of the mesh's
// bitangent (a map's green axis). Where the mesh's tangent vanishes (a pole, a mesh without uvs)
// any perpendicular will do: the map is flat there.
mat3 tangentFrame(vec3 n, vec3 tangent, vec3 bitangent)
{
    vec3 t = tangent - n * dot(n, tangent);
    if (dot(t, t) < 1e-12)
        t = abs(n.x) < 0.9 ? cross(n, vec3(1.0, 0.0, 0.0)) : cross(n, vec3(0.0, 1.0, 0.0));
    t = normalize(t);
    float side = dot(cross(n, t), bitangent) < 0.0 ? -1.0 : 1.0;
    return mat3(t, side * cross(n, t), n);
}

#endif
