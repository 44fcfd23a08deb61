/*
 * Checks that the owning handles for OpenGL names delete their object exactly when the last holder
 * goes, and that a move leaves the source empty. checkLifetime runs one sequence of moves,
 * assignment and reset for each kind that generate() can make, asking OpenGL after each step.
 * Programs and shaders come from glCreate* calls and are tested apart, and a CallCounter covers
 * empty handles.
 */
#include "gpu/GlName.h"

#include "gpu/GlCallCounter.h"
#include "support/GlContextTest.h"

#include <glad/gl.h>

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

namespace {

using vantorel::test::CallCounter;
using vantorel::test::GlContextTest;

// A generated name only becomes an object when first bound, so each kind is bound before asking
// whether its object exists.
struct Kind {
    const char *label;
    std::function<void(GLuint)> bind;
    // Address of glad's function pointer, not its value; the pointer is read at each call.
    GLboolean(GLAD_API_PTR **exists)(GLuint);
};

// Name is the handle type under test, and kind has to describe the same sort of object, or the
// existence checks ask about the wrong one.
template <typename Name>
void checkLifetime(const Kind &kind)
{
    SCOPED_TRACE(kind.label);
    GLuint made = 0;
    {
        Name name = Name::generate();
        made = name;
        ASSERT_NE(made, 0u);
        kind.bind(made);
        EXPECT_TRUE((*kind.exists)(made));

        // Moving hands the name over: the source is empty and its destruction deletes nothing.
        Name moved(std::move(name));
        EXPECT_EQ(GLuint(name), 0u);
        EXPECT_EQ(GLuint(moved), made);
        { Name source(std::move(moved)); }
        EXPECT_FALSE((*kind.exists)(made)) << "the last holder's destruction deletes it";

        Name other = Name::generate();
        const GLuint second = other;
        kind.bind(second);
        Name target = Name::generate();
        const GLuint replaced = target;
        kind.bind(replaced);
        // Target now owns second and the name it held before is gone; other is left empty, so only
        // one handle will delete second.
        target = std::move(other);
        EXPECT_FALSE((*kind.exists)(replaced)) << "move assignment deletes the name it replaces";
        EXPECT_EQ(GLuint(target), second);
        EXPECT_TRUE((*kind.exists)(second));
        target.reset();
        EXPECT_FALSE((*kind.exists)(second));
        EXPECT_EQ(GLuint(target), 0u);
    }
}

class GlNameTest : public GlContextTest {};

TEST_F(GlNameTest, EachKindExistsWhileHeldAndIsDeletedWithItsLastHolder)
{
    checkLifetime<FramebufferName>(
        {"framebuffer", [](GLuint n) { glBindFramebuffer(GL_FRAMEBUFFER, n); }, &glad_glIsFramebuffer});
    checkLifetime<RenderbufferName>(
        {"renderbuffer", [](GLuint n) { glBindRenderbuffer(GL_RENDERBUFFER, n); }, &glad_glIsRenderbuffer});
    checkLifetime<TextureName>({"texture", [](GLuint n) { glBindTexture(GL_TEXTURE_2D, n); }, &glad_glIsTexture});
    checkLifetime<SamplerName>({"sampler", [](GLuint n) { glBindSampler(0, n); }, &glad_glIsSampler});
    checkLifetime<VertexArrayName>({"vertex array", [](GLuint n) { glBindVertexArray(n); }, &glad_glIsVertexArray});
    checkLifetime<BufferName>({"buffer", [](GLuint n) { glBindBuffer(GL_ARRAY_BUFFER, n); }, &glad_glIsBuffer});
}

TEST_F(GlNameTest, AdoptedProgramAndShaderAreDeletedWithTheHandle)
{
    GLuint program = 0;
    GLuint shader = 0;
    {
        // glCreateProgram and glCreateShader return finished objects, so no bind is needed before
        // asking whether they exist.
        ProgramName heldProgram(glCreateProgram());
        ShaderName heldShader(glCreateShader(GL_VERTEX_SHADER));
        program = heldProgram;
        shader = heldShader;
        EXPECT_TRUE(glIsProgram(program));
        EXPECT_TRUE(glIsShader(shader));
        ProgramName moved(std::move(heldProgram));
        EXPECT_EQ(GLuint(heldProgram), 0u);
        EXPECT_TRUE(glIsProgram(program));
    }
    // Deletion takes effect at once because the program is not in use and the shader is attached
    // to nothing; otherwise OpenGL would only mark them.
    EXPECT_FALSE(glIsProgram(program));
    EXPECT_FALSE(glIsShader(shader));
}

TEST_F(GlNameTest, AnEmptyHandleAsksForNoDeletion)
{
    // Declared outside the inner scope so that it also counts calls made by the handles'
    // destructors.
    CallCounter<&glad_glDeleteTextures> deletions;
    {
        TextureName empty;
        EXPECT_EQ(GLuint(empty), 0u);
        TextureName alsoEmpty(std::move(empty));
        empty = std::move(alsoEmpty);
        empty.reset();
    }
    // OpenGL silently ignores deleting name 0, so only a count of the calls can show that none was
    // made.
    EXPECT_EQ(deletions.count(), 0);
}

} // namespace
