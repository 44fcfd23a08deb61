/*
 * Holds one cube mesh for the whole process and draws it on request. The first drawCube() uploads
 * the vertices and records their layout in a vertex array; later calls only bind and draw.
 * releaseCube() empties both names, which sends the next draw through the upload again.
 */
#include "renderer/UnitCube.h"

#include "gpu/GlName.h"

#include <glad/gl.h>

namespace {

// Emptied by releaseCube() while their context is current, so the process's exit deletes nothing.
VertexArrayName cubeVao;
BufferName cubeVbo;

// Position, face normal, texture coordinate; two triangles per face.
// clang-format off
const float kCubeVertices[36 * 8] = {
    // -Z
    -1, -1, -1, 0, 0, -1, 0, 0,
    1, 1, -1, 0, 0, -1, 1, 1,
    1, -1, -1, 0, 0, -1, 1, 0,
    1, 1, -1, 0, 0, -1, 1, 1,
    -1, -1, -1, 0, 0, -1, 0, 0,
    -1, 1, -1, 0, 0, -1, 0, 1,
    // +Z
    -1, -1, 1, 0, 0, 1, 0, 0,
    1, -1, 1, 0, 0, 1, 1, 0,
    1, 1, 1, 0, 0, 1, 1, 1,
    1, 1, 1, 0, 0, 1, 1, 1,
    -1, 1, 1, 0, 0, 1, 0, 1,
    -1, -1, 1, 0, 0, 1, 0, 0,
    // -X
    -1, 1, 1, -1, 0, 0, 1, 0,
    -1, 1, -1, -1, 0, 0, 1, 1,
    -1, -1, -1, -1, 0, 0, 0, 1,
    -1, -1, -1, -1, 0, 0, 0, 1,
    -1, -1, 1, -1, 0, 0, 0, 0,
    -1, 1, 1, -1, 0, 0, 1, 0,
    // +X
    1, 1, 1, 1, 0, 0, 1, 0,
    1, -1, -1, 1, 0, 0, 0, 1,
    1, 1, -1, 1, 0, 0, 1, 1,
    1, -1, -1, 1, 0, 0, 0, 1,
    1, 1, 1, 1, 0, 0, 1, 0,
    1, -1, 1, 1, 0, 0, 0, 0,
    // -Y
    -1, -1, -1, 0, -1, 0, 0, 1,
    1, -1, -1, 0, -1, 0, 1, 1,
    1, -1, 1, 0, -1, 0, 1, 0,
    1, -1, 1, 0, -1, 0, 1, 0,
    -1, -1, 1, 0, -1, 0, 0, 0,
    -1, -1, -1, 0, -1, 0, 0, 1,
    // +Y
    -1, 1, -1, 0, 1, 0, 0, 1,
    1, 1, 1, 0, 1, 0, 1, 0,
    1, 1, -1, 0, 1, 0, 1, 1,
    1, 1, 1, 0, 1, 0, 1, 0,
    -1, 1, -1, 0, 1, 0, 0, 1,
    -1, 1, 1, 0, 1, 0, 0, 0,
};
// clang-format on

static_assert(sizeof(kCubeVertices) == 1152, "36 vertices of 8 floats");

// Needs the context current. Each vertex is 8 floats, so the stride is 32 bytes, with the position
// at byte 0, the normal at 12 and the texture coordinate at 24.
void createCube()
{
    cubeVao = VertexArrayName::generate();
    cubeVbo = BufferName::generate();
    glBindBuffer(GL_ARRAY_BUFFER, cubeVbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof(kCubeVertices), kCubeVertices, GL_STATIC_DRAW);
    glBindVertexArray(cubeVao);
    const GLsizei stride = 8 * sizeof(float);
    glEnableVertexAttribArray(0);
    // The vertex array remembers the buffer bound at this call, which is why cubeVbo can be
    // unbound below without losing the attributes.
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void *>(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void *>(3 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void *>(6 * sizeof(float)));
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindVertexArray(0);
}

} // namespace

void drawCube()
{
    // A name of 0 means not made yet, or released since.
    if (cubeVao == 0)
        createCube();
    glBindVertexArray(cubeVao);
    glDrawArrays(GL_TRIANGLES, 0, 36);
    glBindVertexArray(0);
}

void releaseCube()
{
    // Has to run with the cube's context still current, since deleting GL names acts on that
    // context.
    cubeVao.reset();
    cubeVbo.reset();
}
