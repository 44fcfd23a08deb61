#pragma once

#include "assets/MaterialCache.h"
#include "assets/MeshCache.h"
#include "assets/TextureCache.h"
#include "gpu/ContainerFiles.h"
#include "gpu/FixtureTree.h"
#include "support/GlContextTest.h"
#include "support/TestPaths.h"

#include <glad/gl.h>

#include <QFile>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace vantorel::test {

// Material vertex shader: the mesh attribute locations and the three matrices.
inline const char *const kMaterialVert = R"(#version 410 core
layout(location = 0) in vec3 position;
layout(location = 1) in vec2 uv;
layout(location = 2) in vec3 normal;
layout(location = 3) in vec3 tangent;
layout(location = 4) in vec3 bitangent;
uniform mat4 proj;
uniform mat4 view;
uniform mat4 model;
out vec2 vUv;
out mat3 vTbn;
void main()
{
    mat3 toWorld = mat3(model);
    vTbn = mat3(toWorld * tangent, toWorld * bitangent, toWorld * normal);
    vUv = uv;
    gl_Position = proj * view * model * vec4(position, 1.0);
}
)";

// A material fragment shader writing the G-buffer of docs/gbuffer.md: `uniforms` declares the
// material's inputs, `surface` fills every field of the Surface `s`.
inline std::string materialFrag(const std::string &uniforms, const std::string &surface)
{
    return "#version 410 core\n"
           "#include \"include/gbuffer.glsl\"\n"
           "in vec2 vUv;\n"
           "in mat3 vTbn;\n"
        + uniforms
        + "layout(location = 0) out vec4 outAlbedo;\n"
          "layout(location = 1) out vec4 outNormal;\n"
          "layout(location = 2) out vec4 outMatInfo;\n"
          "void main()\n"
          "{\n"
          "    Surface s;\n"
        + surface
        + "    encodeGBuffer(s, outAlbedo, outNormal, outMatInfo);\n"
          "}\n";
}

inline const char *const kConstantUniforms = "uniform vec3 albedoColor;\nuniform float roughness;\nuniform float metallic;\n";
inline const char *const kTexturedUniforms =
    "uniform sampler2D albedoMap;\nuniform sampler2D normalMap;\nuniform sampler2D compositeMap;\n";

// Constant material: albedo colour, roughness and metallic straight into the G-buffer.
inline std::string constantFrag()
{
    return materialFrag(kConstantUniforms, "    s.baseColor = albedoColor;\n"
                                           "    s.normal = vTbn[2];\n"
                                           "    s.roughness = roughness;\n"
                                           "    s.metallic = metallic;\n"
                                           "    s.occlusion = 1.0;\n");
}

// Textured material: sRGB albedo, tangent-space normal map, ORM composite map.
inline std::string texturedFrag()
{
    return materialFrag(kTexturedUniforms, "    vec3 orm = texture(compositeMap, vUv).rgb;\n"
                                           "    s.baseColor = texture(albedoMap, vUv).rgb;\n"
                                           "    s.normal = vTbn * (texture(normalMap, vUv).rgb * 2.0 - 1.0);\n"
                                           "    s.occlusion = orm.r;\n"
                                           "    s.roughness = orm.g;\n"
                                           "    s.metallic = orm.b;\n");
}

// Declares the uniforms of both kinds, so either kind links against it.
inline std::string eitherKindFrag()
{
    return materialFrag(std::string(kTexturedUniforms) + kConstantUniforms,
                        "    s.baseColor = albedoColor + texture(albedoMap, vUv).rgb;\n"
                        "    s.normal = vTbn * (texture(normalMap, vUv).rgb * 2.0 - 1.0);\n"
                        "    s.roughness = roughness + texture(compositeMap, vUv).g;\n"
                        "    s.metallic = metallic;\n"
                        "    s.occlusion = 1.0;\n");
}

// Elements of a material file, in file order; values are written as given (raw XML).
using Elements = std::vector<std::pair<std::string, std::string>>;

inline Elements with(Elements elements, const std::string &name, const std::string &value)
{
    for (auto &element : elements) {
        if (element.first == name) {
            element.second = value;
            return elements;
        }
    }
    elements.emplace_back(name, value);
    return elements;
}

inline Elements without(Elements elements, const std::string &name)
{
    elements.erase(std::remove_if(elements.begin(), elements.end(), [&](const auto &e) { return e.first == name; }),
                   elements.end());
    return elements;
}

// A quad in the z = 0 plane covering clip space, with UVs and normals.
inline const char *const kQuadObj = "v -1 -1 0\nv 1 -1 0\nv 1 1 0\nv -1 1 0\n"
                                    "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\nvn 0 0 1\n"
                                    "f 1/1/1 2/2/1 3/3/1 4/4/1\n";

// Real OpenGL context, the three caches created in the renderer's order and destroyed in the same
// order before the context goes, and a fixture tree with shaders, a mesh and textures.
class AssetTest : public GlContextTest {
protected:
    void SetUp() override
    {
        GlContextTest::SetUp();
        ASSERT_TRUE(tree.valid());
        TextureCache::create();
        MeshCache::create();
        MaterialCache::create();

        QFile gbuffer(QString::fromStdString(dataDir() + "/shaders/include/gbuffer.glsl"));
        ASSERT_TRUE(gbuffer.open(QIODevice::ReadOnly));
        tree.write("shaders/include/gbuffer.glsl", gbuffer.readAll().toStdString());
        vert = tree.write("shaders/material.vert", kMaterialVert);
        constantFrag = tree.write("shaders/constant.frag", vantorel::test::constantFrag());
        texturedFrag = tree.write("shaders/textured.frag", vantorel::test::texturedFrag());
        eitherFrag = tree.write("shaders/either.frag", eitherKindFrag());
        quad = tree.write("meshes/quad.obj", kQuadObj);
        albedo = rgba8("textures/albedo.ktx", 200);
        normal = rgba8("textures/normal.ktx", 128);
        composite = rgba8("textures/composite.ktx", 255);
    }

    void TearDown() override
    {
        TextureCache::destroy();
        MeshCache::destroy();
        MaterialCache::destroy();
        GlContextTest::TearDown();
    }

    // A 4x4 RGBA8 KTX file with a full mipmap chain, every byte `value`.
    std::string rgba8(const std::string &name, std::uint8_t value)
    {
        Images images = patternImages(1, 1, {64, 16, 4});
        for (Bytes &level : images.data[0][0])
            std::fill(level.begin(), level.end(), value);
        return tree.write(name, ktxFile({GL_UNSIGNED_BYTE, 1, GL_RGBA, GL_RGBA8, 4, 4, 0, 0, 1}, images));
    }

    // A material file with the given inner XML under a root element.
    std::string material(const std::string &name, const std::string &inner)
    {
        return tree.write(name, "<Material>" + inner + "</Material>\n");
    }

    std::string material(const std::string &name, const Elements &elements)
    {
        std::string inner;
        for (const auto &[element, value] : elements)
            inner += "<" + element + ">" + value + "</" + element + ">";
        return material(name, inner);
    }

    Elements texturedElements() const
    {
        return {{"Name", "wood"},     {"Type", "Deferred_Textured"}, {"Albedo", albedo}, {"Normal", normal},
                {"Composite", composite}, {"Vert", vert},            {"Frag", texturedFrag}};
    }

    std::string texturedMaterial(const std::string &name) { return material(name, texturedElements()); }

    std::string constantMaterial(const std::string &name, const std::string &extra = "")
    {
        return material(name, "<Name>plain</Name><Type>Deferred_Constant</Type><Vert>" + vert + "</Vert><Frag>"
                                  + constantFrag + "</Frag>" + extra);
    }

    std::string renderObject(const std::string &name, const std::string &meshPath, const std::string &materialPath)
    {
        return tree.write(name, "<RenderObject><Mesh>" + meshPath + "</Mesh><Material>" + materialPath
                                    + "</Material></RenderObject>\n");
    }

    FixtureTree tree;
    std::string vert, constantFrag, texturedFrag, eitherFrag, quad, albedo, normal, composite;
};

} // namespace vantorel::test
