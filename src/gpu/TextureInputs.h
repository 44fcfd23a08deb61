#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

class Shader;
class Texture;

// One texture a pass reads: entry i of a pass's table is sampled by `uniform` at texture unit i.
// The same table sets the units once after the program is built and binds the textures per draw,
// so a uniform and its texture cannot drift to different units.
struct TextureInput {
    // A Texture on its own target; a null one only names the uniform (for assignTextureUnits).
    TextureInput(const char *uniform, const Texture *texture);
    // A texture by its OpenGL target and name (0 leaves the unit's target empty).
    TextureInput(const char *uniform, std::uint32_t target, std::uint32_t name)
        : uniform(uniform), target(target), name(name)
    {
    }

    const char *uniform;
    std::uint32_t target; // 0 for a null Texture: nothing to bind
    std::uint32_t name;
};

// Points every sampler uniform at its unit (its index); the shader's program must be current.
void assignTextureUnits(Shader &shader, const TextureInput *inputs, std::size_t count);
// Binds every texture to its unit, in unit order, on its own target; the last unit stays active.
void bindTextureInputs(const TextureInput *inputs, std::size_t count);

template <std::size_t N>
void assignTextureUnits(Shader &shader, const std::array<TextureInput, N> &inputs)
{
    assignTextureUnits(shader, inputs.data(), N);
}

template <std::size_t N>
void bindTextureInputs(const std::array<TextureInput, N> &inputs)
{
    bindTextureInputs(inputs.data(), N);
}
