// Microfacet specular terms shared by the light passes and the image-based-lighting precompute.
// Self-contained (no includes of its own); perceptual roughness r maps to GGX alpha = r * r.
#ifndef VANTOREL_BRDF_GLSL
#define VANTOREL_BRDF_GLSL

const float kPi = 3.14159265358979;

// GGX / Trowbridge-Reitz normal distribution D(h).
// Walter, Marschner, Li, Torrance 2007, "Microfacet Models for Refraction through Rough Surfaces".
float distributionGgx(float NoH, float alpha)
{
    float a2 = alpha * alpha;
    // (1 - NoH^2) + NoH^2 * a2 keeps its precision for tiny alpha near NoH = 1.
    float cos2 = NoH * NoH;
    float d = (1.0 - cos2) + cos2 * a2;
    return a2 / (kPi * d * d);
}

// Height-correlated Smith visibility V = G2 / (4 NoL NoV), so that the specular BRDF is D * V * F.
// Heitz 2014, "Understanding the Masking-Shadowing Function in Microfacet-Based BRDFs".
float visibilitySmithGgxCorrelated(float NoV, float NoL, float alpha)
{
    float a2 = alpha * alpha;
    float lambdaV = NoL * sqrt(NoV * NoV * (1.0 - a2) + a2);
    float lambdaL = NoV * sqrt(NoL * NoL * (1.0 - a2) + a2);
    return 0.5 / (lambdaV + lambdaL);
}

// Weight of the grazing term in Schlick's approximation: F = F0 + (1 - F0) * (1 - VoH)^5.
// Schlick 1994, "An Inexpensive BRDF Model for Physically-based Rendering".
float schlickWeight(float VoH)
{
    float m = clamp(1.0 - VoH, 0.0, 1.0);
    float m2 = m * m;
    return m2 * m2 * m;
}

// Schlick 1994, "An Inexpensive BRDF Model for Physically-based Rendering".
vec3 fresnelSchlick(vec3 f0, float VoH)
{
    return f0 + (vec3(1.0) - f0) * schlickWeight(VoH);
}

// Split-sum specular with multiple-scattering energy compensation. brdfTerms = (A, B) of the
// BRDF table, so single scattering is F0 * A + B and its directional albedo Ess = A + B.
// The energy single-scattering GGX loses (1 - Ess) comes back as a second, diffuse-like lobe
// tinted by the average Fresnel.
// Fdez-Agüero 2019, "A Multiple-Scattering Microfacet Model for Real-Time Image-based Lighting".
struct SplitSumLobes {
    vec3 single;   // multiplies the prefiltered radiance
    vec3 multiple; // multiplies the irradiance
};

SplitSumLobes splitSumMultipleScattering(vec3 f0, vec2 brdfTerms)
{
    vec3 fssEss = f0 * brdfTerms.x + brdfTerms.y;
    float ess = brdfTerms.x + brdfTerms.y;
    float ems = 1.0 - ess;
    vec3 fAvg = f0 + (vec3(1.0) - f0) / 21.0;
    vec3 fms = fssEss * fAvg / (vec3(1.0) - ems * fAvg);
    SplitSumLobes lobes;
    lobes.single = fssEss;
    lobes.multiple = fms * ems;
    return lobes;
}

// Where the split sum reads the prefiltered environment for a lobe of GGX alpha `alpha` about n
// around the mirror direction r. The prefiltered map holds lobes centred on n = v = r; the real
// lobe's peak leans from r towards n as alpha grows, most at grazing angles, where the lobe is cut
// by the horizon and stretched. Lagarde and de Rousiers 2014, "Moving Frostbite to Physically
// Based Rendering 3.0", section 4.9.3: their fit of the dominant direction for GGX with
// height-correlated Smith visibility.
vec3 specularDominantDirection(vec3 n, vec3 r, float alpha)
{
    float smoothness = 1.0 - alpha;
    return mix(n, r, smoothness * (sqrt(smoothness) + alpha));
}

// The metallic-roughness material is a mix, by metallic, of a dielectric (F0 `dielectricF0`, grey)
// and a metal (F0 the base colour), as in glTF: its specular lobes are the two materials' lobes
// mixed, and its diffuse lobe is the dielectric's alone, fed by what the dielectric's two specular
// lobes do not reflect. The metal has no diffuse lobe. `diffuse` multiplies the base colour times
// the irradiance (sky light) or Lambert's cosine lobe (directional light).
struct MaterialLobes {
    SplitSumLobes specular;
    float diffuse;
};

MaterialLobes materialLobes(vec3 baseColor, float metallic, float dielectricF0, vec2 brdfTerms)
{
    SplitSumLobes dielectric = splitSumMultipleScattering(vec3(dielectricF0), brdfTerms);
    SplitSumLobes metal = splitSumMultipleScattering(baseColor, brdfTerms);
    MaterialLobes lobes;
    lobes.specular.single = mix(dielectric.single, metal.single, metallic);
    lobes.specular.multiple = mix(dielectric.multiple, metal.multiple, metallic);
    lobes.diffuse = (1.0 - metallic) * (1.0 - dielectric.single.x - dielectric.multiple.x);
    return lobes;
}

#endif
