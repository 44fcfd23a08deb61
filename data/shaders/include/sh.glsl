// Order-2 spherical harmonics (nine coefficients) of a cube-map environment, and the cosine lobe
// evaluated from them: Ramamoorthi and Hanrahan 2001, "An Efficient Representation for Irradiance
// Environment Maps". Bands 0 to 2 hold all but about 1% of the clamped cosine's energy, and for
// skies split at the horizon (bands 3 and 5 of a step meet the cosine's zeros) they are exact.
#ifndef VANTOREL_SH_GLSL
#define VANTOREL_SH_GLSL

// Face size of the mip level the projection reads: 6 * 8 * 8 texels, each averaging the texels
// below it, so nothing brighter than a texel is missed and the sum over texels is exact for it.
const int kShFaceSize = 8;

// Real spherical harmonics of bands 0 to 2 at the unit direction d.
void shBasis(vec3 d, out float y[9])
{
    y[0] = 0.282094792;
    y[1] = 0.488602512 * d.y;
    y[2] = 0.488602512 * d.z;
    y[3] = 0.488602512 * d.x;
    y[4] = 1.092548431 * d.x * d.y;
    y[5] = 1.092548431 * d.y * d.z;
    y[6] = 0.315391565 * (3.0 * d.z * d.z - 1.0);
    y[7] = 1.092548431 * d.x * d.z;
    y[8] = 0.546274215 * (d.x * d.x - d.y * d.y);
}

// Solid angle of the part of a cube face [-1, 1]^2 from the corner (-1, -1) up to (x, y).
float faceAreaTo(float x, float y)
{
    return atan(x * y, sqrt(x * x + y * y + 1.0));
}

// Direction through (s, t) in [-1, 1]^2 of a cube-map face, in OpenGL's face order and orientation.
vec3 cubeFaceDirection(int face, float s, float t)
{
    if (face == 0) return vec3(1.0, -t, -s);
    if (face == 1) return vec3(-1.0, -t, s);
    if (face == 2) return vec3(s, 1.0, t);
    if (face == 3) return vec3(s, -1.0, -t);
    if (face == 4) return vec3(s, -t, 1.0);
    return vec3(-s, -t, -1.0);
}

// Projection of the environment: every texel of the level whose faces are kShFaceSize wide,
// read at its centre and weighted by its exact solid angle.
void projectSh(samplerCube env, bool enabled, out vec3 sh[9])
{
    for (int k = 0; k < 9; ++k)
        sh[k] = vec3(0.0);
    int base = textureSize(env, 0).x;
    int level = max(0, int(log2(float(base) / float(kShFaceSize)) + 0.5));
    int size = textureSize(env, level).x;
    int faces = enabled ? 6 : 0;
    float step = 2.0 / float(size);
    for (int face = 0; face < faces; ++face) {
        for (int j = 0; j < size; ++j) {
            float t0 = float(j) * step - 1.0;
            for (int i = 0; i < size; ++i) {
                float s0 = float(i) * step - 1.0;
                float omega = faceAreaTo(s0 + step, t0 + step) - faceAreaTo(s0, t0 + step)
                    - faceAreaTo(s0 + step, t0) + faceAreaTo(s0, t0);
                vec3 d = normalize(cubeFaceDirection(face, s0 + 0.5 * step, t0 + 0.5 * step));
                vec3 radiance = textureLod(env, d, float(level)).rgb * omega;
                float y[9];
                shBasis(d, y);
                for (int k = 0; k < 9; ++k)
                    sh[k] += radiance * y[k];
            }
        }
    }
}

// (1 / pi) * integral of L(l) max(0, n.l) dl from the coefficients: band l scaled by the clamped
// cosine's A_l / pi = 1, 2/3, 1/4.
vec3 shCosineMean(vec3 sh[9], vec3 n)
{
    float y[9];
    shBasis(n, y);
    vec3 sum = sh[0] * y[0];
    for (int k = 1; k < 4; ++k)
        sum += sh[k] * (y[k] * (2.0 / 3.0));
    for (int k = 4; k < 9; ++k)
        sum += sh[k] * (y[k] * 0.25);
    return max(sum, vec3(0.0));
}

#endif
