#pragma once

#include "gpu/TextureInputs.h"

#include <QString>

#include <array>
#include <memory>
#include <string>

class Shader;
class Texture;

// How a surface is drawn in the geometry pass: its own shader program plus either three texture
// maps (textured kind, "Deferred_Textured") or a constant albedo colour, roughness and metallic
// value. Read from a material XML file (see docs/assets.md).
class Material {
public:
    // The maps' anisotropic filtering; a user model's textures get the same.
    static constexpr float kMapAnisotropy = 16.0f;

    Material();
    ~Material();
    Material(const Material &) = delete;
    Material &operator=(const Material &) = delete;

    // Needs the context current and the texture cache in existence. Logs and returns false when the
    // file cannot be read, a textured material lacks a path, a texture fails or the shader fails.
    bool load(const char *path);
    // Makes the program current, sets the uniforms and, for the textured kind, binds the maps to
    // units 0, 1 and 2 (unit 2 stays active).
    void bind();
    // Sampler units or constant values, on the current program.
    void setUniforms();

    std::unique_ptr<Shader> shader;
    // Not owned: the texture cache holds them.
    Texture *albedoMap = nullptr;
    Texture *normalMap = nullptr;
    Texture *compositeMap = nullptr;
    float roughness = 0.0f;
    float metallic = 0.0f;
    std::array<float, 3> albedoColor{};
    bool textured = false;
    std::string name;
    std::string path; // set by a successful load; the material cache's key

private:
    // The textured kind's maps by unit.
    std::array<TextureInput, 3> textureInputs() const;
};

// "r g b" or "r,g,b" (white space and commas both separate) into `color`; false, leaving it
// unchanged, unless the text is exactly three numbers.
bool parseColor(const QString &text, std::array<float, 3> &color);
