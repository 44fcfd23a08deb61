/*
 * Checks Fbo against a live OpenGL context: which textures it accepts, what create() and resize()
 * build from them, and what is left behind on failure. Most tests make textures through
 * makeTarget, list them with attachTexture or setDepthTexture, call create(), then compare the
 * Fbo's fields with what OpenGL reports and with the messages held by a LogCapture. An Fbo refers
 * to its textures by pointer and reads them when it builds, so each test declares the textures
 * first and they outlive it.
 */
#include "gpu/Fbo.h"

#include "gpu/FixtureTree.h"
#include "gpu/GlName.h"
#include "gpu/GlReadback.h"
#include "gpu/Shader.h"
#include "gpu/Texture.h"
#include "support/GlContextTest.h"
#include "support/LogCapture.h"

#include <glad/gl.h>

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

using namespace texcontainer;
using namespace vantorel::test;

using Log = std::vector<std::string>;

class FboTest : public GlContextTest {
protected:
    // Makes a single-target 2D texture with nearest filtering; a test picks the format, which
    // decides whether the texture suits a colour or a depth attachment.
    static bool makeTarget(Texture &texture, Format format, int width = 8, int height = 8)
    {
        return texture.createDynamic(width, height, 1, format, TARGET_2D, GL_NEAREST, GL_NEAREST, 0.0f, false);
    }

    // Asks the framebuffer currently bound to GL_FRAMEBUFFER, so the Fbo under test has to be
    // bound first. The result starts at 0, which is no texture's name, so a query that writes
    // nothing cannot pass for a match.
    static GLint attachmentName(GLenum attachment)
    {
        GLint name = 0;
        glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, attachment, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME,
                                              &name);
        return name;
    }
};

// The limit is eight: the ninth call returns false, logs once and leaves colorCount at 8, and the
// eight accepted textures still build.
TEST_F(FboTest, EightColourAttachmentsInCallOrderThenTheNinthIsRefused)
{
    std::array<Texture, 9> textures;
    for (Texture &texture : textures)
        ASSERT_TRUE(makeTarget(texture, FORMAT_RGBA8_UNORM_PACK8));
    Fbo fbo;
    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE(fbo.attachTexture(&textures[std::size_t(i)]));
    LogCapture log;
    EXPECT_FALSE(fbo.attachTexture(&textures[8]));
    EXPECT_EQ(log.entries(), Log{"Fbo has already reached the maximum allowed attachments"});
    EXPECT_EQ(fbo.colorCount, 8u);

    ASSERT_TRUE(fbo.create(false));
    fbo.bind();
    // Slot i must hold the i-th attached texture and draw buffer i must point at slot i. For i =
    // 3, textures[3] sits at GL_COLOR_ATTACHMENT3 and GL_DRAW_BUFFER3 reports that same
    // attachment.
    for (GLenum i = 0; i < 8; ++i) {
        EXPECT_EQ(GLuint(attachmentName(GL_COLOR_ATTACHMENT0 + i)), textures[i].id);
        EXPECT_EQ(integer(GL_DRAW_BUFFER0 + i), GLint(GL_COLOR_ATTACHMENT0 + i));
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// When several refusals apply at once, the message tells which test ran first, so the calls are
// arranged to overlap. Each refusal adds one entry and changes neither the colour count nor the
// depth texture.
TEST_F(FboTest, RefusalsInTheirOrder)
{
    Texture color, depth, compressed;
    ASSERT_TRUE(makeTarget(color, FORMAT_RGBA8_UNORM_PACK8));
    ASSERT_TRUE(makeTarget(depth, FORMAT_D24_UNORM_PACK32));
    compressed.format = FORMAT_RGBA_DXT5_UNORM_BLOCK16; // the attach operations only read the format

    Fbo fbo;
    LogCapture log;
    EXPECT_FALSE(fbo.attachTexture(nullptr));
    EXPECT_FALSE(fbo.setDepthTexture(nullptr));
    EXPECT_FALSE(fbo.attachTexture(&compressed));
    EXPECT_FALSE(fbo.setDepthTexture(&compressed));
    // The only accepted call of this run adds no entry; the six messages expected below belong to
    // the six refused calls around it.
    EXPECT_TRUE(fbo.setDepthTexture(&depth));
    EXPECT_FALSE(fbo.setDepthTexture(&depth));
    EXPECT_FALSE(fbo.setDepthTexture(&compressed)); // the depth test comes before the format test
    EXPECT_EQ(log.entries(), (Log{"Fbo passed an invalid texture pointer", "Fbo passed an invalid texture pointer",
                                  "Fbo attachment can't be in a compressed format",
                                  "Fbo attachment should not be in a compressed format",
                                  "Fbo already has a depth texture", "Fbo already has a depth texture"}));
    EXPECT_EQ(fbo.colorCount, 0u);
    EXPECT_EQ(fbo.depthTexture, &depth);

    EXPECT_TRUE(fbo.attachTexture(&color));
    ASSERT_TRUE(fbo.create(false));
    log.clear();
    EXPECT_FALSE(fbo.attachTexture(&color));
    // A depth texture is set and the Fbo is created, so two refusals apply; the logged "already
    // created" shows that this test precedes the one for an existing depth texture.
    EXPECT_FALSE(fbo.setDepthTexture(&depth));
    EXPECT_FALSE(fbo.create(false));
    EXPECT_FALSE(fbo.attachTexture(nullptr)); // the pointer test comes first
    EXPECT_EQ(log.entries(), (Log{"Fbo already created", "Fbo already created", "Fbo already created",
                                  "Fbo passed an invalid texture pointer"}));
    EXPECT_EQ(fbo.colorCount, 1u);
}

// Draws once into three attachments and reads each back, which proves the draw buffer mapping by
// its effect and not only by queried state.
TEST_F(FboTest, ThreeOutputsReachTheirDrawBuffers)
{
    FixtureTree tree;
    // Makes a triangle covering the viewport from gl_VertexID alone. IDs 0, 1 and 2 give p =
    // (0,0), (2,0) and (0,2), hence clip positions (-1,-1), (3,-1) and (-1,3).
    const std::string vert = tree.write("t.vert", "#version 410 core\n"
                                                  "void main() {\n"
                                                  "    vec2 p = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2);\n"
                                                  "    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);\n"
                                                  "}\n");
    // The outputs all differ, so a swapped attachment is noticed, and 0.25, 0.5, 0.75 and 1.0 are
    // exact in half floats, so the comparison below can be exact.
    const std::string frag = tree.write("t.frag", "#version 410 core\n"
                                                  "layout(location = 0) out vec4 out0;\n"
                                                  "layout(location = 1) out vec4 out1;\n"
                                                  "layout(location = 2) out vec4 out2;\n"
                                                  "void main() {\n"
                                                  "    out0 = vec4(1.0, 0.0, 0.0, 1.0);\n"
                                                  "    out1 = vec4(0.0, 0.5, 0.0, 1.0);\n"
                                                  "    out2 = vec4(0.0, 0.0, 0.25, 0.75);\n"
                                                  "}\n");
    Shader shader;
    ASSERT_TRUE(shader.create(vert.c_str(), frag.c_str()));
    std::array<Texture, 3> textures;
    Fbo fbo;
    for (Texture &texture : textures) {
        ASSERT_TRUE(makeTarget(texture, FORMAT_RGBA16_SFLOAT_PACK16, 4, 4));
        ASSERT_TRUE(fbo.attachTexture(&texture));
    }
    ASSERT_TRUE(fbo.create(false));

    // A core profile refuses to draw without a bound vertex array, even though this shader reads
    // no attributes.
    const VertexArrayName vao = VertexArrayName::generate();
    glBindVertexArray(vao);
    fbo.bind();
    glViewport(0, 0, 4, 4);
    glUseProgram(shader.program);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    const std::array<std::array<float, 4>, 3> expected = {
        {{1.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 0.5f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.25f, 0.75f}}};
    for (GLenum i = 0; i < 3; ++i) {
        // Reads come from one selected attachment; without this line every pass would read the
        // same one.
        glReadBuffer(GL_COLOR_ATTACHMENT0 + i);
        std::array<float, 4> pixel{};
        glReadPixels(2, 1, 1, 1, GL_RGBA, GL_FLOAT, pixel.data());
        EXPECT_EQ(pixel, expected[i]) << "draw buffer " << i;
    }
    glUseProgram(0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// setDepthTexture turns away compressed formats but takes an RGBA8 one, so the mismatch only comes
// out in create(), through the framebuffer's completeness.
TEST_F(FboTest, ColourFormatDepthTextureIsIncompleteAndStaysBound)
{
    Texture color, notDepth;
    ASSERT_TRUE(makeTarget(color, FORMAT_RGBA8_UNORM_PACK8));
    ASSERT_TRUE(makeTarget(notDepth, FORMAT_RGBA8_UNORM_PACK8));
    Fbo fbo;
    ASSERT_TRUE(fbo.attachTexture(&color));
    ASSERT_TRUE(fbo.setDepthTexture(&notDepth));
    LogCapture log;
    EXPECT_FALSE(fbo.create(false));
    EXPECT_EQ(log.entries(), Log{"Fbo is not complete"});
    EXPECT_FALSE(fbo.created);
    // A failed create() keeps its framebuffer name and leaves it bound, while created stays false;
    // the test therefore restores binding 0 itself.
    EXPECT_NE(fbo.id, 0u);
    EXPECT_EQ(GLuint(integer(GL_FRAMEBUFFER_BINDING)), fbo.id);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// A failed create() leaves created false, so it may be called again once the cause is gone; the
// second build must not leak the first framebuffer.
TEST_F(FboTest, RetryAfterIncompleteBuildReplacesTheFramebuffer)
{
    Texture late;
    Fbo fbo;
    late.format = FORMAT_RGBA8_UNORM_PACK8; // listed before its texture object exists
    ASSERT_TRUE(fbo.attachTexture(&late));
    LogCapture log;
    EXPECT_FALSE(fbo.create(false));
    const GLuint first = fbo.id;
    // The Fbo is not told about this: it holds a pointer to the texture and picks up the new
    // texture object at the next create().
    ASSERT_TRUE(makeTarget(late, FORMAT_RGBA8_UNORM_PACK8));
    EXPECT_TRUE(fbo.create(false));
    // The single entry comes from the first attempt; the successful retry logs nothing.
    EXPECT_EQ(log.entries(), Log{"Fbo is not complete"});
    EXPECT_FALSE(glIsFramebuffer(first));
    EXPECT_TRUE(glIsFramebuffer(fbo.id));
}

// Fbo::resize() takes no size. It builds a new framebuffer from whatever the listed textures hold
// by then, so the textures have to be resized first.
TEST_F(FboTest, ResizeRebuildsAroundTheResizedTextures)
{
    Texture albedo, normal, depth;
    ASSERT_TRUE(makeTarget(albedo, FORMAT_RGBA8_SRGB_PACK8));
    ASSERT_TRUE(makeTarget(normal, FORMAT_RGBA16_SFLOAT_PACK16));
    ASSERT_TRUE(makeTarget(depth, FORMAT_D24_UNORM_PACK32));
    Fbo fbo;
    ASSERT_TRUE(fbo.attachTexture(&albedo));
    ASSERT_TRUE(fbo.attachTexture(&normal));
    ASSERT_TRUE(fbo.setDepthTexture(&depth));
    ASSERT_TRUE(fbo.create(true));
    // A successful create() puts binding 0 back, unlike a failed one.
    EXPECT_EQ(integer(GL_FRAMEBUFFER_BINDING), 0);
    const GLuint old = fbo.id;

    LogCapture log;
    for (Texture *texture : {&albedo, &normal, &depth})
        texture->resize(24, 12);
    fbo.resize();
    EXPECT_TRUE(log.entries().empty());
    // A driver may hand out a freed name again, so this holds reliably only if the new name is
    // generated before the old one is deleted.
    EXPECT_NE(fbo.id, old);
    EXPECT_FALSE(glIsFramebuffer(old));
    EXPECT_TRUE(fbo.created);
    EXPECT_EQ(integer(GL_FRAMEBUFFER_BINDING), 0);

    fbo.bind();
    EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
    EXPECT_EQ(GLuint(attachmentName(GL_COLOR_ATTACHMENT0)), albedo.id);
    EXPECT_EQ(GLuint(attachmentName(GL_COLOR_ATTACHMENT1)), normal.id);
    EXPECT_EQ(GLuint(attachmentName(GL_DEPTH_ATTACHMENT)), depth.id);
    // Clearing the whole framebuffer reaches texel (23, 11) only at the new size.
    glViewport(0, 0, 24, 12);
    // create(true) turned on sRGB encoding, but 0 and 1 encode to themselves, so the corner reads
    // back as exactly 0 and 255.
    glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    std::array<std::uint8_t, 4> corner{};
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    glReadPixels(23, 11, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, corner.data());
    EXPECT_EQ(corner, (std::array<std::uint8_t, 4>{0, 255, 0, 255}));
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Before a successful create() a resize says so and builds all the same: from the listed
// textures, replacing a failed build's framebuffer, complete or not.
TEST_F(FboTest, ResizeBeforeASuccessfulCreateLogsAndBuilds)
{
    Texture color, notDepth;
    ASSERT_TRUE(makeTarget(color, FORMAT_RGBA8_UNORM_PACK8));
    ASSERT_TRUE(makeTarget(notDepth, FORMAT_RGBA8_UNORM_PACK8));
    // One Fbo never saw create(), the other failed it and still owns an incomplete framebuffer;
    // resize() has to cope with both.
    Fbo never, failed;
    ASSERT_TRUE(never.attachTexture(&color));
    ASSERT_TRUE(failed.attachTexture(&color));
    ASSERT_TRUE(failed.setDepthTexture(&notDepth));
    LogCapture log;
    ASSERT_FALSE(failed.create(false));
    const GLuint failedName = failed.id;
    log.clear();

    never.resize();
    EXPECT_EQ(log.entries(), Log{"Trying to resize a fbo that has not been created"});
    EXPECT_NE(never.id, 0u);
    // Although the call is logged as a mistake, its result counts as created, just as after
    // create().
    EXPECT_TRUE(never.created);
    EXPECT_EQ(integer(GL_FRAMEBUFFER_BINDING), 0);
    glBindFramebuffer(GL_FRAMEBUFFER, never.id);
    EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
    EXPECT_EQ(GLuint(attachmentName(GL_COLOR_ATTACHMENT0)), GLuint(color.id));
    glBindFramebuffer(GL_FRAMEBUFFER, 0);

    log.clear();
    failed.resize();
    EXPECT_EQ(log.entries(), (Log{"Trying to resize a fbo that has not been created", "Fbo is not complete"}));
    EXPECT_FALSE(glIsFramebuffer(failedName));
    EXPECT_NE(failed.id, 0u);
    // Here resize() differs from create(): an incomplete build still sets created, and binding 0
    // is restored all the same.
    EXPECT_TRUE(failed.created);
    EXPECT_EQ(integer(GL_FRAMEBUFFER_BINDING), 0);
}

// An Fbo that was complete once stays marked as created when a later rebuild fails, so the log
// entry is the sign of the failure, not the flag.
TEST_F(FboTest, IncompleteRebuildIsReportedAndStillCountsAsCreated)
{
    Texture color, notDepth;
    ASSERT_TRUE(makeTarget(color, FORMAT_RGBA8_UNORM_PACK8));
    ASSERT_TRUE(makeTarget(notDepth, FORMAT_RGBA8_UNORM_PACK8));
    Fbo fbo;
    ASSERT_TRUE(fbo.attachTexture(&color));
    ASSERT_TRUE(fbo.create(false));
    // The field is set directly because setDepthTexture refuses any change after create().
    fbo.depthTexture = &notDepth; // a colour format where depth goes: the rebuild is incomplete
    LogCapture log;
    fbo.resize();
    EXPECT_EQ(log.entries(), Log{"Fbo is not complete"});
    EXPECT_TRUE(fbo.created);
    EXPECT_EQ(integer(GL_FRAMEBUFFER_BINDING), 0);
}

// GL_FRAMEBUFFER_SRGB belongs to the context, not to a framebuffer, so creating one Fbo affects
// drawing into the others. The first check needs the capability to be off when the test starts.
TEST_F(FboTest, SrgbFlagEnablesFramebufferSrgbAndFalseNeverDisablesIt)
{
    Texture a, b;
    ASSERT_TRUE(makeTarget(a, FORMAT_RGBA8_SRGB_PACK8));
    ASSERT_TRUE(makeTarget(b, FORMAT_RGBA8_UNORM_PACK8));
    Fbo plain, srgb, later;
    ASSERT_TRUE(plain.attachTexture(&b));
    ASSERT_TRUE(plain.create(false));
    EXPECT_FALSE(glIsEnabled(GL_FRAMEBUFFER_SRGB));
    ASSERT_TRUE(srgb.attachTexture(&a));
    ASSERT_TRUE(srgb.create(true));
    EXPECT_TRUE(glIsEnabled(GL_FRAMEBUFFER_SRGB));
    ASSERT_TRUE(later.attachTexture(&b));
    ASSERT_TRUE(later.create(false));
    EXPECT_TRUE(glIsEnabled(GL_FRAMEBUFFER_SRGB));
    // Each Fbo remembers the flag it was created with, even where the context's state says
    // otherwise, as it does for later.
    EXPECT_TRUE(srgb.srgb);
    EXPECT_FALSE(later.srgb);
}

// Ownership ends at the framebuffer: the textures belong to the caller and must survive the Fbo.
TEST_F(FboTest, DestructionDeletesOnlyTheFramebuffer)
{
    Texture color;
    ASSERT_TRUE(makeTarget(color, FORMAT_RGBA8_UNORM_PACK8));
    GLuint name = 0;
    {
        Fbo fbo;
        ASSERT_TRUE(fbo.attachTexture(&color));
        ASSERT_TRUE(fbo.create(false));
        // The name is copied out because the Fbo is gone when it is checked again after the scope.
        name = fbo.id;
        EXPECT_TRUE(glIsFramebuffer(name));
    }
    EXPECT_FALSE(glIsFramebuffer(name));
    EXPECT_TRUE(glIsTexture(color.id));
}

} // namespace
