#pragma once

class Shader;
class Texture;

namespace ibl {

class Capture;

// The split-sum BRDF table: GGX's directional albedo as scale and bias of F0 (A and B) over n.v
// and roughness, one full-screen draw of brdf.frag (36 Gauss-Legendre nodes a texel,
// docs/image-based-lighting.md). It depends on no environment.
class BrdfTable {
public:
    // The sky light's program; the table draws with it.
    explicit BrdfTable(Shader &brdf) : brdfShader(brdf) { }

    // Into `table` (RG16F), through the capture's framebuffer (bound); back faces culled and the
    // plain depth test again, which the pass leaves in force.
    void render(const Capture &capture, const Texture &table) const;

private:
    Shader &brdfShader;
};

} // namespace ibl
