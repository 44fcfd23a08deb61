/*
 * Checks how a material file becomes a Material: which kind it selects, how its numbers are
 * parsed, which textures and shader it obtains, and what remains in the object when a step fails.
 * The tests write small XML files, load them directly rather than through the material cache, and
 * compare fields, log entries and the state read back from GL. Textures still go through the
 * texture cache, so its size shows how many maps a load obtained before it ended. The order of the
 * log entries shows which step failed.
 */
#include "assets/Material.h"

#include "assets/AssetFixture.h"
#include "gpu/GlReadback.h"
#include "gpu/Shader.h"
#include "support/LogCapture.h"

#include <glad/gl.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace vantorel::test;
using Log = std::vector<std::string>;
using Color = std::array<float, 3>;

class MaterialTest : public AssetTest {
protected:
    static Color uniformColor(const Material &m)
    {
        // The query names the program explicitly, so it works whether or not that program is
        // current and can show values before bind.
        Color c{};
        glGetUniformfv(m.shader->program, glGetUniformLocation(m.shader->program, "albedoColor"), c.data());
        return c;
    }

    static float uniformFloat(const Material &m, const char *name)
    {
        // A uniform the program lacks has location -1; the query then fails and leaves this -1, a
        // value the tests do not expect.
        float f = -1.0f;
        glGetUniformfv(m.shader->program, glGetUniformLocation(m.shader->program, name), &f);
        return f;
    }

    static GLint uniformInt(const Material &m, const char *name)
    {
        GLint i = -1;
        glGetUniformiv(m.shader->program, glGetUniformLocation(m.shader->program, name), &i);
        return i;
    }
};

// One variation of a textured material file. The name becomes part of the test's name, so it must
// be unique and made of letters, digits or underscores; change is a plain function pointer, so its
// lambdas cannot capture.
struct TypeCase {
    const char *name;
    Elements (*change)(const Elements &);
    bool textured;
};

class MaterialType : public MaterialTest, public ::testing::WithParamInterface<TypeCase> {};

TEST_P(MaterialType, OnlyTheExactTextSelectsTheTexturedKind)
{
    const TypeCase &c = GetParam();
    // The fragment shader declares the uniforms of both kinds, so the load succeeds whichever kind
    // is chosen and the type text alone decides the outcome.
    const std::string path = material("m.xml", c.change(with(texturedElements(), "Frag", eitherFrag)));
    LogCapture log;
    Material m;
    ASSERT_TRUE(m.load(path.c_str()));
    EXPECT_TRUE(log.entries().empty());
    EXPECT_EQ(m.textured, c.textured);
    EXPECT_EQ(m.albedoMap != nullptr, c.textured);
    EXPECT_EQ(m.compositeMap != nullptr, c.textured);
    // The map elements stay in the file in every case, so a size of 0 shows that the constant kind
    // ignores them.
    EXPECT_EQ(TextureCache::instance()->size(), c.textured ? 3u : 0u);
    EXPECT_EQ(m.roughness, 0.0f);
    EXPECT_EQ(m.metallic, 0.0f);
    EXPECT_EQ(m.path, path);
}

// The last case relies on values being written as raw XML: Type is removed, then added again
// inside a Group element, where a search through all descendants would wrongly find it.
INSTANTIATE_TEST_SUITE_P(
    Types, MaterialType,
    ::testing::Values(
        TypeCase{"Exact", [](const Elements &e) { return e; }, true},
        TypeCase{"LeadingSpace", [](const Elements &e) { return with(e, "Type", " Deferred_Textured"); }, false},
        TypeCase{"LowerCase", [](const Elements &e) { return with(e, "Type", "deferred_textured"); }, false},
        TypeCase{"Absent", [](const Elements &e) { return without(e, "Type"); }, false},
        TypeCase{"NestedDeeperIsNotADirectChild",
                 [](const Elements &e) { return with(without(e, "Type"), "Group", "<Type>Deferred_Textured</Type>"); },
                 false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(MaterialTest, TexturedMaterialBindsItsMapsAndSamplerUnits)
{
    const std::string path = texturedMaterial("wood.xml");
    Material m;
    ASSERT_TRUE(m.load(path.c_str()));
    EXPECT_EQ(m.name, "wood");
    // Albedo is sRGB, the other maps linear, all with trilinear filtering and anisotropy 16.
    EXPECT_EQ(m.albedoMap->format, texcontainer::FORMAT_RGBA8_SRGB_PACK8);
    EXPECT_EQ(m.normalMap->format, texcontainer::FORMAT_RGBA8_UNORM_PACK8);
    EXPECT_EQ(m.compositeMap->format, texcontainer::FORMAT_RGBA8_UNORM_PACK8);
    EXPECT_EQ(m.compositeMap->minFilter, unsigned(GL_LINEAR_MIPMAP_LINEAR));
    EXPECT_EQ(m.compositeMap->magFilter, unsigned(GL_LINEAR));
    glBindTexture(GL_TEXTURE_2D, m.normalMap->id);
    EXPECT_EQ(texParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT), 16.0f);
    glBindTexture(GL_TEXTURE_2D, 0);
    // The sampler units are set right after the build.
    EXPECT_EQ(integer(GL_CURRENT_PROGRAM), 0);
    // Sampler uniforms start at 0 after linking, so units 1 and 2 are the ones that prove the
    // assignment took place.
    EXPECT_EQ(uniformInt(m, "albedoMap"), 0);
    EXPECT_EQ(uniformInt(m, "normalMap"), 1);
    EXPECT_EQ(uniformInt(m, "compositeMap"), 2);

    m.bind();
    EXPECT_EQ(GLuint(integer(GL_CURRENT_PROGRAM)), m.shader->program);
    // Unit 2 is left active because the composite map is bound last; code that binds a texture
    // afterwards must select its own unit first.
    EXPECT_EQ(integer(GL_ACTIVE_TEXTURE), GL_TEXTURE2);
    const Texture *maps[] = {m.albedoMap, m.normalMap, m.compositeMap};
    for (GLenum unit = 0; unit < 3; ++unit) {
        glActiveTexture(GL_TEXTURE0 + unit);
        EXPECT_EQ(GLuint(integer(GL_TEXTURE_BINDING_2D)), maps[unit]->id) << "unit " << unit;
    }
    // A program that is still current is only flagged for deletion, so it is released before the
    // material goes out of scope.
    glUseProgram(0);
}

TEST_F(MaterialTest, ConstantValuesReachTheProgram)
{
    // The colour is read from the element spelled aldeboColor. The albedoColor element with 9 9 9
    // is a decoy that must have no effect, although the uniform and the field do bear that name.
    const std::string path =
        constantMaterial("c.xml", "<aldeboColor>1 0.5 0.25</aldeboColor><roughness>0.75</roughness>"
                                  "<metallic>1</metallic><albedoColor>9 9 9</albedoColor>");
    Material m;
    ASSERT_TRUE(m.load(path.c_str()));
    EXPECT_FALSE(m.textured);
    EXPECT_EQ(m.albedoColor, (Color{1.0f, 0.5f, 0.25f}));
    // Nothing has been bound yet, so the load itself must have uploaded the values.
    EXPECT_EQ(uniformColor(m), (Color{1.0f, 0.5f, 0.25f}));
    EXPECT_EQ(uniformFloat(m, "roughness"), 0.75f);
    EXPECT_EQ(uniformFloat(m, "metallic"), 1.0f);

    // New values are uploaded by the next bind.
    m.albedoColor = {0.125f, 0.25f, 1.0f};
    m.roughness = 0.5f;
    m.metallic = 0.0f;
    EXPECT_EQ(uniformColor(m), (Color{1.0f, 0.5f, 0.25f}));
    m.bind();
    EXPECT_EQ(uniformColor(m), (Color{0.125f, 0.25f, 1.0f}));
    EXPECT_EQ(uniformFloat(m, "roughness"), 0.5f);
    EXPECT_EQ(uniformFloat(m, "metallic"), 0.0f);
    glUseProgram(0);
}

// Only a finite number with a full stop counts; anything else, "nan" and "inf" included, gives 0.
TEST_F(MaterialTest, FloatsUseOnlyTheFullStop)
{
    // A comma makes the whole text invalid, so "0,5" gives 0 and not 0.5, while a leading space is
    // accepted. 1e39 is a valid number but exceeds the largest float, about 3.4e38, and so counts
    // as not finite.
    const struct {
        const char *text;
        float roughness;
        float metallic;
    } cases[] = {
        {"<roughness>0,5</roughness><metallic> 0.25</metallic>", 0.0f, 0.25f},
        {"<roughness>nan</roughness><metallic>inf</metallic>", 0.0f, 0.0f},
        {"<roughness>-inf</roughness><metallic>1e39</metallic>", 0.0f, 0.0f},
    };
    for (const auto &c : cases) {
        // The same file is rewritten for each case; a fresh Material reads it each time, whereas
        // the material cache would return the first result.
        const std::string path = constantMaterial("values.xml", c.text);
        Material m;
        ASSERT_TRUE(m.load(path.c_str())) << c.text;
        EXPECT_EQ(m.roughness, c.roughness) << c.text;
        EXPECT_EQ(m.metallic, c.metallic) << c.text;
    }
}

TEST(AlbedoColorText, ThreeNumbersSeparatedByWhiteSpaceOrCommas)
{
    // Values are not clamped to 0..1, as -1 and 3 show. Too few numbers, too many, or a single bad
    // one reject the whole text, leaving no component set.
    const std::pair<const char *, Color> cases[] = {
        {"1 0.5 0.25", {1.0f, 0.5f, 0.25f}},
        {"1,0.5,0.25", {1.0f, 0.5f, 0.25f}},
        {" 1, 0.5 ,\t0.25\n", {1.0f, 0.5f, 0.25f}},
        {"-1 2e-1 3", {-1.0f, 0.2f, 3.0f}},
        {"1 0.5", {0, 0, 0}},
        {"1 0.5 0.25 1", {0, 0, 0}},
        {"1 0.5 x", {0, 0, 0}},
        {"1;0.5;0.25", {0, 0, 0}},
        {"1 nan 0.25", {0, 0, 0}},
        {"inf 0.5 0.25", {0, 0, 0}},
        {"", {0, 0, 0}},
    };
    for (const auto &[text, expected] : cases) {
        Color color{};
        // Success is derived from the expected colour being non-zero, so a valid "0 0 0" can't be
        // added here without an explicit result.
        EXPECT_EQ(parseColor(QString::fromUtf8(text), color), expected != Color{}) << text;
        EXPECT_EQ(color, expected) << text;
    }
}

TEST_F(MaterialTest, TexturedMaterialWithAnEmptyPathRequestsNoTexture)
{
    const std::string path = material("m.xml", with(texturedElements(), "Frag", ""));
    LogCapture log;
    Material m;
    EXPECT_FALSE(m.load(path.c_str()));
    EXPECT_EQ(log.entries(), Log{"Invalid material:  " + path});
    // The three map paths are valid, so a size of 0 shows that the paths are checked before the
    // first texture is requested.
    EXPECT_EQ(TextureCache::instance()->size(), 0u);
    EXPECT_EQ(m.shader, nullptr);
    EXPECT_TRUE(m.path.empty());
}

TEST_F(MaterialTest, TextureFailureKeepsTheEarlierTexturesCached)
{
    const std::string missing = tree.path("textures/missing.ktx");
    const std::string path = material("m.xml", with(with(texturedElements(), "Name", "broken"), "Normal", missing));
    LogCapture log;
    Material m;
    EXPECT_FALSE(m.load(path.c_str()));
    // The first message comes from loading the texture, the second from the material that needed
    // it. Maps are requested in the order albedo, normal, composite, so the failure at the second
    // leaves one cached and the third never requested.
    EXPECT_EQ(log.entries(),
              (Log{"Failed to load texture:  " + missing, "Material failed to load texture:  " + missing}));
    EXPECT_EQ(TextureCache::instance()->size(), 1u);
    EXPECT_NE(m.albedoMap, nullptr);
    EXPECT_EQ(m.compositeMap, nullptr);
    EXPECT_EQ(m.name, "broken"); // stored before anything can fail
}

TEST_F(MaterialTest, PathsAreUsedUntrimmed)
{
    // A file whose name ends in a space is found; a leading space names another, missing file.
    const std::string spaced = rgba8("textures/spaced.ktx ", 50);
    const std::string loads = material("loads.xml", with(texturedElements(), "Albedo", spaced));
    Material found;
    ASSERT_TRUE(found.load(loads.c_str()));
    EXPECT_EQ(found.albedoMap->name, spaced);

    const std::string fails = material("fails.xml", with(texturedElements(), "Albedo", " " + albedo));
    LogCapture log;
    Material missing;
    EXPECT_FALSE(missing.load(fails.c_str()));
    // Of the three spaces after each colon, two belong to the message and the third is the start
    // of the path.
    EXPECT_EQ(log.entries(),
              (Log{"Failed to load texture:   " + albedo, "Material failed to load texture:   " + albedo}));
}

TEST_F(MaterialTest, FileAndShaderFailures)
{
    const std::string missing = tree.path("missing.xml");
    const std::string malformed = tree.write("malformed.xml", "<Material><Name>x</Material>");
    const std::string noShader = material("noshader.xml", "<Name>constant</Name><Roughness>1</Roughness>");
    LogCapture log;
    Material a, b, c;
    EXPECT_FALSE(a.load(missing.c_str()));
    EXPECT_FALSE(b.load(malformed.c_str()));
    EXPECT_FALSE(c.load(noShader.c_str()));
    // Each file fails one step later than the one before: opening, parsing, then building the
    // shader. The last has no Vert or Frag, which for a constant material surfaces as a shader
    // error, not as an invalid material.
    EXPECT_EQ(log.entries(), (Log{"Failed to open material file:  " + missing, "Failed to set xml content:  " + malformed,
                                  "Error loading shader file", "Failed to create shader, material file:  " + noShader}));
    EXPECT_EQ(c.name, "constant");
    ASSERT_NE(c.shader, nullptr); // owned from the start, though it has no program
    EXPECT_EQ(c.shader->program, 0u);
    EXPECT_TRUE(c.path.empty());
}

TEST_F(MaterialTest, WithoutATextureCacheTheTexturesFail)
{
    TextureCache::destroy();
    const std::string path = texturedMaterial("wood.xml");
    LogCapture log;
    Material m;
    EXPECT_FALSE(m.load(path.c_str()));
    // Without a cache the request is refused silently, so only the material's own message appears,
    // and the load stops at the first map.
    EXPECT_EQ(log.entries(), Log{"Material failed to load texture:  " + albedo});
}

} // namespace
