/*
 * Loads small OBJ and Collada files through Mesh::load and checks what reached OpenGL by reading
 * the buffers and the vertex array back. Except for the last test, which loads quad, the tests
 * write their model text with tree.write, then compare sizes, indices, positions and attribute
 * state with numbers worked out from that text. The fixture's readers take their sizes from the GL
 * buffers rather than from the Mesh, so surplus data shows up too. They need a current GL context
 * and leave their bindings changed.
 */
#include "assets/Mesh.h"

#include "assets/AssetFixture.h"
#include "gpu/GlCallCounter.h"
#include "support/LogCapture.h"

#include <glad/gl.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace vantorel::test;

// OBJ numbers vertices from 1 through the whole file, so the second object's face uses 8 9 10. A
// loader that merged both objects would give 10 vertices and 12 indices instead of 7 and 9.
const char *const kQuadAndTriangle = "o first\n"
                                     "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 5 5 5\nv 6 5 5\nv 6 6 5\n"
                                     "f 1 2 3 4\nf 5 6 7\n"
                                     "o second\n"
                                     "v 9 9 9\nv 8 9 9\nv 8 8 9\nf 8 9 10\n";

// Two meshes; the first sits under a node translated by (100, 200, 300).
const char *const kTwoMeshesDae = R"(<?xml version="1.0" encoding="utf-8"?>
<COLLADA xmlns="http://www.collada.org/2005/11/COLLADASchema" version="1.4.1">
  <asset><unit name="meter" meter="1"/><up_axis>Y_UP</up_axis></asset>
  <library_geometries>
    <geometry id="first"><mesh>
      <source id="first-pos"><float_array id="first-pos-array" count="9">1 2 3 4 5 6 7 8 9</float_array>
        <technique_common><accessor source="#first-pos-array" count="3" stride="3">
          <param name="X" type="float"/><param name="Y" type="float"/><param name="Z" type="float"/>
        </accessor></technique_common></source>
      <vertices id="first-vtx"><input semantic="POSITION" source="#first-pos"/></vertices>
      <triangles count="1"><input semantic="VERTEX" source="#first-vtx" offset="0"/><p>0 1 2</p></triangles>
    </mesh></geometry>
    <geometry id="second"><mesh>
      <source id="second-pos"><float_array id="second-pos-array" count="12">0 0 0 1 0 0 1 1 0 0 1 0</float_array>
        <technique_common><accessor source="#second-pos-array" count="4" stride="3">
          <param name="X" type="float"/><param name="Y" type="float"/><param name="Z" type="float"/>
        </accessor></technique_common></source>
      <vertices id="second-vtx"><input semantic="POSITION" source="#second-pos"/></vertices>
      <triangles count="2"><input semantic="VERTEX" source="#second-vtx" offset="0"/><p>0 1 2 0 2 3</p></triangles>
    </mesh></geometry>
  </library_geometries>
  <library_visual_scenes>
    <visual_scene id="scene">
      <node id="a"><matrix>1 0 0 100 0 1 0 200 0 0 1 300 0 0 0 1</matrix><instance_geometry url="#first"/></node>
      <node id="b"><instance_geometry url="#second"/></node>
    </visual_scene>
  </library_visual_scenes>
  <scene><instance_visual_scene url="#scene"/></scene>
</COLLADA>
)";

// The readers query GL objects by the mesh's names, so call them only on a mesh that loaded.
class MeshTest : public AssetTest {
protected:
    // Sizes the result from GL_BUFFER_SIZE, so a count check on it tests how much load() uploaded:
    // 420 bytes make 7 vertices. The buffer stays bound to GL_ARRAY_BUFFER afterwards.
    static std::vector<MeshVertex> vertices(const Mesh &mesh)
    {
        glBindBuffer(GL_ARRAY_BUFFER, mesh.vbo);
        GLint bytes = 0;
        glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &bytes);
        std::vector<MeshVertex> out(std::size_t(bytes) / sizeof(MeshVertex));
        glGetBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(out.size() * sizeof(MeshVertex)), out.data());
        // The division above rounds down, so this catches a buffer that ends in part of a vertex:
        // 430 bytes give 7 vertices, and 7 * 60 is 420. It also ties sizeof(MeshVertex) to 60, the
        // stride VertexBufferLayout expects.
        EXPECT_EQ(std::size_t(bytes), out.size() * 60);
        return out;
    }

    static std::vector<std::uint32_t> indices(const Mesh &mesh)
    {
        // The index buffer binding is part of the vertex array's state, so binding the vertex
        // array is what makes the queries below reach the mesh's own index buffer.
        glBindVertexArray(mesh.vao);
        GLint bound = 0;
        glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &bound);
        EXPECT_EQ(GLuint(bound), mesh.ebo) << "the vertex array records the index buffer";
        GLint bytes = 0;
        glGetBufferParameteriv(GL_ELEMENT_ARRAY_BUFFER, GL_BUFFER_SIZE, &bytes);
        // Indices are 32-bit, 4 bytes each: the 36 bytes of the quad and triangle come back as 9
        // values.
        std::vector<std::uint32_t> out(std::size_t(bytes) / 4);
        glGetBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, bytes, out.data());
        return out;
    }

    // Copies the values out so that EXPECT_EQ compares contents, not addresses. Given a position,
    // which has a fourth float, it leaves that one out.
    static std::vector<float> v3(const float *p) { return {p[0], p[1], p[2]}; }
};

// The quad 1 2 3 4 is split from its first corner into 0 1 2 and 0 2 3, and the triangle 5 6 7
// follows as 4 5 6: 6 + 3 = 9 indices, each one below its OBJ number.
TEST_F(MeshTest, QuadArrivesAsTwoTrianglesInFaceOrder)
{
    const std::string path = tree.write("quad.obj", kQuadAndTriangle);
    Mesh mesh;
    ASSERT_TRUE(mesh.load(path.c_str()));
    EXPECT_EQ(mesh.path, path);
    EXPECT_EQ(mesh.indexCount, 9);
    EXPECT_EQ(indices(mesh), (std::vector<std::uint32_t>{0, 1, 2, 0, 2, 3, 4, 5, 6}));
    const std::vector<MeshVertex> vs = vertices(mesh);
    // An assert, since vs[4] below would read past the end of a shorter vector.
    ASSERT_EQ(vs.size(), 7u) << "only the first object's vertices";
    EXPECT_EQ(v3(vs[4].position), (std::vector<float>{5, 5, 5}));
}

// Had the node's matrix been applied, the first vertex would read (101, 202, 303); had the second
// mesh been added, there would be 7 vertices and 9 indices.
TEST_F(MeshTest, OnlyTheFirstMeshWithoutNodeTransforms)
{
    const std::string path = tree.write("two.dae", kTwoMeshesDae);
    Mesh mesh;
    ASSERT_TRUE(mesh.load(path.c_str()));
    EXPECT_EQ(mesh.indexCount, 3);
    const std::vector<MeshVertex> vs = vertices(mesh);
    ASSERT_EQ(vs.size(), 3u);
    EXPECT_EQ(v3(vs[0].position), (std::vector<float>{1, 2, 3}));
    EXPECT_EQ(v3(vs[2].position), (std::vector<float>{7, 8, 9}));
}

// Checks both sides of the layout: the values in the buffer and the attribute state that says how
// to read them. A change to MeshVertex has to keep the two in step.
TEST_F(MeshTest, VertexBufferLayout)
{
    const std::string path =
        tree.write("uv.obj", "v 0 0 0\nv 2 0 0\nv 0 2 0\nvt 0 0.25\nvt 1 0.25\nvt 0 0.75\nvn 0 0 1\n"
                             "f 1/1/1 2/2/1 3/3/1\n");
    Mesh mesh;
    ASSERT_TRUE(mesh.load(path.c_str()));
    const std::vector<MeshVertex> vs = vertices(mesh);
    ASSERT_EQ(vs.size(), 3u);
    for (const MeshVertex &v : vs) {
        EXPECT_EQ(v.position[3], 1.0f);
        EXPECT_EQ(v3(v.normal), (std::vector<float>{0, 0, 1}));
        // u runs along +x and v (flipped on import) along -y.
        EXPECT_NEAR(v.tangent[0], 1.0f, 1e-5f);
        // In the file v grows with y; after the flip it falls from 0.75 at y = 0 to 0.25 at y = 2,
        // which turns the bitangent to -y.
        EXPECT_NEAR(v.bitangent[1], -1.0f, 1e-5f);
    }
    EXPECT_EQ(v3(vs[1].position), (std::vector<float>{2, 0, 0}));
    EXPECT_EQ(vs[1].uv[0], 1.0f);
    EXPECT_EQ(vs[1].uv[1], 0.75f); // flipped: 1 - 0.25
    EXPECT_EQ(vs[2].uv[1], 0.25f);

    struct Attribute {
        GLint components;
        std::size_t offset;
    };
    // Component count and byte offset per location. The position occupies 16 bytes though only 3
    // of its floats are read, the uv takes 8 more up to 24, and three vectors of 12 bytes bring
    // the end to 60, the stride.
    const Attribute layout[] = {{3, 0}, {2, 16}, {3, 24}, {3, 36}, {3, 48}};
    // Attribute state belongs to the vertex array, so the queries in the loop need this one bound.
    glBindVertexArray(mesh.vao);
    for (GLuint location = 0; location < 5; ++location) {
        GLint value = 0;
        glGetVertexAttribiv(location, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &value);
        EXPECT_EQ(value, GL_TRUE) << location;
        glGetVertexAttribiv(location, GL_VERTEX_ATTRIB_ARRAY_SIZE, &value);
        EXPECT_EQ(value, layout[location].components) << location;
        glGetVertexAttribiv(location, GL_VERTEX_ATTRIB_ARRAY_STRIDE, &value);
        EXPECT_EQ(value, 60) << location;
        glGetVertexAttribiv(location, GL_VERTEX_ATTRIB_ARRAY_TYPE, &value);
        EXPECT_EQ(value, GL_FLOAT) << location;
        glGetVertexAttribiv(location, GL_VERTEX_ATTRIB_ARRAY_NORMALIZED, &value);
        EXPECT_EQ(value, GL_FALSE) << location;
        // An attribute keeps the buffer that was bound when its pointer was set, whatever is bound
        // to GL_ARRAY_BUFFER now.
        glGetVertexAttribiv(location, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &value);
        EXPECT_EQ(GLuint(value), mesh.vbo) << location;
        void *offset = nullptr;
        // With a vertex buffer in use, the pointer GL returns is a byte offset into it, hence the
        // cast to an integer.
        glGetVertexAttribPointerv(location, GL_VERTEX_ATTRIB_ARRAY_POINTER, &offset);
        EXPECT_EQ(reinterpret_cast<std::size_t>(offset), layout[location].offset) << location;
    }
}

TEST_F(MeshTest, MissingVectorsReadAsZeros)
{
    // No texture coordinates: uv (0, 0) and no tangent frame. Normals are generated.
    const std::string plain = tree.write("plain.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
    Mesh mesh;
    ASSERT_TRUE(mesh.load(plain.c_str()));
    for (const MeshVertex &v : vertices(mesh)) {
        EXPECT_EQ(v.uv[0], 0.0f);
        EXPECT_EQ(v.uv[1], 0.0f);
        EXPECT_EQ(v3(v.normal), (std::vector<float>{0, 0, 1}));
        EXPECT_EQ(v3(v.tangent), (std::vector<float>{0, 0, 0}));
        EXPECT_EQ(v3(v.bitangent), (std::vector<float>{0, 0, 0}));
    }

    // A point cloud gets no normals either, and has no triangle to draw.
    const std::string points = tree.write("points.obj", "v 0 0 0\nv 1 0 0\nv 1 1 0\np 1 2 3\n");
    Mesh cloud;
    // A file with vertices but no triangles still counts as loaded; load() fails where there is no
    // mesh at all, as FailuresLogTheirCause shows.
    ASSERT_TRUE(cloud.load(points.c_str()));
    EXPECT_EQ(cloud.indexCount, 0);
    const std::vector<MeshVertex> vs = vertices(cloud);
    ASSERT_EQ(vs.size(), 3u);
    EXPECT_EQ(v3(vs[2].position), (std::vector<float>{1, 1, 0}));
    EXPECT_EQ(v3(vs[2].normal), (std::vector<float>{0, 0, 0}));
}

// Lines and points stand before and after the face in the file, so their indices would shift or
// lengthen the list if they were let through.
TEST_F(MeshTest, OnlyTrianglesReachTheIndexBuffer)
{
    const std::string path = tree.write("mixed.obj", "v 0 0 0\nv 1 0 0\nv 1 1 0\nl 1 2\np 3\nf 1 2 3\nl 2 3\n");
    Mesh mesh;
    ASSERT_TRUE(mesh.load(path.c_str()));
    EXPECT_EQ(mesh.indexCount, 3);
    // Positions are reached through the indices, so the test does not depend on the order in which
    // the import stores the vertices.
    const std::vector<std::uint32_t> triangle = indices(mesh);
    ASSERT_EQ(triangle.size(), 3u);
    const std::vector<MeshVertex> vs = vertices(mesh);
    // Range check first, because the indices are used as subscripts below.
    for (std::uint32_t i : triangle)
        ASSERT_LT(i, vs.size());
    EXPECT_EQ(v3(vs[triangle[0]].position), (std::vector<float>{0, 0, 0}));
    EXPECT_EQ(v3(vs[triangle[1]].position), (std::vector<float>{1, 0, 0}));
    EXPECT_EQ(v3(vs[triangle[2]].position), (std::vector<float>{1, 1, 0}));
}

TEST_F(MeshTest, FailuresLogTheirCause)
{
    const std::string none = tree.write("none.obj", "# a model file without any geometry\n# nothing else\n");
    const std::string missing = tree.path("missing.obj");
    // A camera and nothing else: assimp marks the scene incomplete and gives no text of its own.
    const std::string camera = tree.write("camera.dae", R"(<?xml version="1.0" encoding="utf-8"?>
<COLLADA xmlns="http://www.collada.org/2005/11/COLLADASchema" version="1.4.1">
  <library_cameras><camera id="c"><optics><technique_common><perspective><yfov>45</yfov>
    <znear>0.1</znear><zfar>100</zfar></perspective></technique_common></optics></camera></library_cameras>
  <library_visual_scenes><visual_scene id="s"><node id="n"><instance_camera url="#c"/></node></visual_scene>
  </library_visual_scenes><scene><instance_visual_scene url="#s"/></scene>
</COLLADA>)");
    // Capturing begins before the loads, and the entries then hold their messages in call order,
    // one for each.
    LogCapture log;
    // A separate Mesh per file, so the state checked below comes from that file's failure alone.
    Mesh empty, absent, cameraOnly;
    EXPECT_FALSE(empty.load(none.c_str()));
    EXPECT_FALSE(absent.load(missing.c_str()));
    EXPECT_FALSE(cameraOnly.load(camera.c_str()));
    ASSERT_EQ(log.entries().size(), 3u);
    EXPECT_EQ(log.entries()[0], "ERROR:: no mesh found with file:  " + none + " \n");
    EXPECT_EQ(log.entries()[1], "ERROR::ASSIMP::  Unable to open file \"" + missing + "\". \n");
    EXPECT_EQ(log.entries()[2], "ERROR::ASSIMP::  assimp found no geometry in it (a file of cameras, lights, bones or "
                                "animation alone, or one its reader did not understand, is marked incomplete) \n");
    for (const Mesh *mesh : {&empty, &absent, &cameraOnly}) {
        EXPECT_EQ(mesh->vao, 0u);
        EXPECT_EQ(mesh->vbo, 0u);
        EXPECT_TRUE(mesh->path.empty());
    }
}

// The vertex array goes first, then the vertex buffer, then the index buffer.
TEST_F(MeshTest, DestructionReleasesTheBuffers)
{
    // Copied out of the mesh, because the names are still needed once the inner scope has
    // destroyed it.
    GLuint vao = 0, vbo = 0, ebo = 0;
    DeleteRecorder<&glad_glDeleteVertexArrays> vertexArrays;
    DeleteRecorder<&glad_glDeleteBuffers> buffers;
    // Both recorders feed this one list, which is how the order between vertex array and buffer
    // deletions can be compared. Clearing it leaves only what happens from here on.
    deletions().clear();
    {
        Mesh mesh;
        ASSERT_TRUE(mesh.load(quad.c_str()));
        vao = mesh.vao;
        vbo = mesh.vbo;
        ebo = mesh.ebo;
        // GL reports a name as an object only after it has been bound once, so these checks also
        // show that load() did more than generate names.
        EXPECT_TRUE(glIsVertexArray(vao));
        EXPECT_TRUE(glIsBuffer(vbo));
        EXPECT_TRUE(glIsBuffer(ebo));
    }
    EXPECT_EQ(deletions(),
              (std::vector<Deletion>{
                  {&glad_glDeleteVertexArrays, vao}, {&glad_glDeleteBuffers, vbo}, {&glad_glDeleteBuffers, ebo}}));
    glBindVertexArray(0);
    EXPECT_FALSE(glIsVertexArray(vao));
    EXPECT_FALSE(glIsBuffer(vbo));
    EXPECT_FALSE(glIsBuffer(ebo));
}

} // namespace
