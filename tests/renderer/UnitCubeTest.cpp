/*
 * Checks that drawCube creates its GL objects once, leaves known bindings behind and covers the
 * whole view from the cube's centre. The tests run against a live GL context, counting calls
 * through glad's function pointers, querying bindings or reading pixels back. The fixture releases
 * the shared cube after each test, so each one can count on its own first call being the one that
 * creates.
 */
#include "renderer/UnitCube.h"

#include "gpu/GlCallCounter.h"
#include "gpu/GlName.h"
#include "gpu/GlReadback.h"
#include "gpu/Shader.h"
#include "gpu/TextureReadback.h"
#include "support/GlContextTest.h"

#include <glad/gl.h>

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <vector>

namespace {

using namespace vantorel::test;

class UnitCubeTest : public GlContextTest {
protected:
    void TearDown() override
    {
        // Released ahead of the base teardown, because deleting GL objects needs a current
        // context.
        releaseCube();
        GlContextTest::TearDown();
    }
};

TEST_F(UnitCubeTest, FirstCallCreatesTheSharedObjectsLaterCallsNone)
{
    // The counters must exist before the first draw to see its creation calls.
    CallCounter<&glad_glGenVertexArrays> arrays;
    CallCounter<&glad_glGenBuffers> buffers;
    CallCounter<&glad_glDrawArrays> draws;
    drawCube();
    EXPECT_EQ(arrays.count(), 1);
    EXPECT_EQ(buffers.count(), 1);
    drawCube();
    drawCube();
    EXPECT_EQ(arrays.count(), 1);
    EXPECT_EQ(buffers.count(), 1);
    // Shows that the later calls still drew, with one glDrawArrays each, and did not merely skip
    // creation.
    EXPECT_EQ(draws.count(), 3);
}

TEST_F(UnitCubeTest, LeavesVertexArrayZeroBoundWhateverWasBound)
{
    const VertexArrayName own = VertexArrayName::generate();
    for (GLuint before : {0u, GLuint(own), GLuint(own)}) { // the first call creates, the others reuse
        glBindVertexArray(before);
        drawCube();
        EXPECT_EQ(integer(GL_VERTEX_ARRAY_BINDING), 0);
        // The array buffer binding is not part of a vertex array's state, so unbinding the array
        // alone would not clear it.
        EXPECT_EQ(integer(GL_ARRAY_BUFFER_BINDING), 0);
    }
}

// Seen from its centre with front faces culled, the cube fills every 90-degree face capture.
TEST_F(UnitCubeTest, CoversEveryCaptureDirectionFromInside)
{
    QTemporaryDir dir;
    const QString fragPath = dir.filePath("white.frag");
    QFile frag(fragPath);
    ASSERT_TRUE(frag.open(QIODevice::WriteOnly));
    frag.write("#version 410 core\nout vec4 color;\nvoid main() { color = vec4(1.0); }\n");
    // Closing flushes the source to disk before the shader is loaded by path.
    frag.close();
    Shader shader;
    ASSERT_TRUE(shader.create("data/shaders/cubemap.vert", fragPath.toUtf8().constData()));

    const int size = 64;
    const TextureName target = TextureName::generate();
    glBindTexture(GL_TEXTURE_2D, target);
    glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, size, size);
    const FramebufferName fbo = FramebufferName::generate();
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target, 0);
    glViewport(0, 0, size, size);
    glEnable(GL_CULL_FACE);
    // Only triangles with their backs to the centre survive, so one wound the wrong way shows up
    // as a hole.
    glCullFace(GL_FRONT);

    glUseProgram(shader.program);
    // Six square 90-degree views tile all directions exactly. The cube's surface must lie between
    // the near and far planes, or clipping would open gaps.
    const glm::mat4 projection = glm::perspective(glm::radians(90.0f), 1.0f, 0.1f, 10.0f);
    shader.setMat4("projection", glm::value_ptr(projection));
    // Along each axis, both ways, with OpenGL's cube-map up vectors.
    const glm::vec3 towards[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    const glm::vec3 up[6] = {{0, -1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}, {0, -1, 0}, {0, -1, 0}};
    for (int face = 0; face < 6; ++face) {
        // All faces share one target, so without this clear the white of the previous face would
        // hide a gap.
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        const glm::mat4 view = glm::lookAt(glm::vec3(0.0f), towards[face], up[face]);
        shader.setMat4("view", glm::value_ptr(view));
        drawCube();
        const texcontainer::TextureData pixels =
            readTexture(target, texcontainer::TARGET_2D, texcontainer::FORMAT_R8_UNORM_PACK8, 0, 1);
        // One red byte a pixel, 64 x 64 = 4096 in all: 255 where the cube was drawn, 0 where the
        // clear shows through.
        ASSERT_EQ(pixels.size(), std::size_t(size * size));
        int uncovered = 0;
        for (std::size_t k = 0; k < pixels.size(); ++k)
            uncovered += pixels.data()[k] != 255;
        EXPECT_EQ(uncovered, 0) << "face " << face;
    }

    // Puts culling, program and framebuffer back to GL's defaults.
    glCullFace(GL_BACK);
    glDisable(GL_CULL_FACE);
    glUseProgram(0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

} // namespace
