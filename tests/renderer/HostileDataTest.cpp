// Broken and hostile files in the data folder, each run through the renderer's real set-up: the set-up
// fails, without crashing or hanging, with exactly the log entries of the components that failed.
#include "renderer/Renderer.h"

#include "assets/meshcheck/MeshFileCheck.h"
#include "assets/meshcheck/Nesting.h"

#include "gpu/ShaderSource.h"
#include "support/GlContextTest.h"
#include "support/LogCapture.h"
#include "support/ScratchDataDir.h"
#include "texcontainer/KtxWriter.h"

#include <glad/gl.h>

#include <QTemporaryDir>

#include <cstdint>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace texcontainer;
using vantorel::test::LogCapture;
using vantorel::test::ScratchDataDir;

// Says how the test puts a file in place. Text is written from the fixture's contents, which may
// just as well be binary bytes; Fifo and DevZero become a named pipe and a link to /dev/zero, and
// for these the contents are ignored.
enum class Kind { Text, Fifo, DevZero };

// One file laid into the scratch data folder before the set-up runs. Field order matters, since
// the cases build it by brace initialisation in the order path, contents, kind.
struct Fixture {
    std::string path; // inside data/
    std::string contents;
    // The default lets ordinary files be written as a pair of path and contents; pipes and device
    // links have to name their kind.
    Kind kind = Kind::Text;
};

// One run of the set-up: the files put in place beforehand and the log it must leave. The name is
// used just for the failure trace.
struct HostileCase {
    const char *name;
    std::vector<Fixture> files;
    // Compared as a whole and in order. It also decides the expected result: an empty list means
    // that the set-up must succeed, anything else that it must return false.
    std::vector<std::string> log;
};

// Serialises a texture of one layer and one mip level. What a case varies is the shape and the
// format; no texel is written here. The string is built from a byte range, not a C string, so zero
// bytes in the file survive.
std::string ktx(Target target, Format format, Extent extent, std::uint32_t faces)
{
    const TextureData texture(target, format, extent, 1, faces, 1);
    const std::vector<std::uint8_t> bytes = saveKtx(texture);
    return std::string(bytes.begin(), bytes.end());
}

// The paths go into the XML as they are, without escaping, so they must hold no markup characters.
// They also need their data/ prefix already, which sphere() adds.
std::string renderObject(const std::string &mesh, const std::string &material)
{
    return "<RenderObject><Mesh>" + mesh + "</Mesh><Material>" + material + "</Material></RenderObject>";
}

// A material of type Constant names no texture maps, so the shaders are the only files it can fail
// on. That keeps the shader cases' logs free of texture messages.
std::string material(const std::string &vert, const std::string &frag)
{
    return "<Material><Type>Constant</Type><Vert>" + vert + "</Vert><Frag>" + frag + "</Frag></Material>";
}

// Everything except the albedo path is fixed, so a case built on this differs from the next just
// in its albedo file.
std::string texturedMaterial(const std::string &albedo)
{
    return "<Material><Type>Deferred_Textured</Type><Albedo>" + albedo
        + "</Albedo><Normal>data/textures/gold_normal.ktx</Normal>"
          "<Composite>data/textures/gold_composite.ktx</Composite><Vert>data/shaders/geometry.vert</Vert>"
          "<Frag>data/shaders/geometry_textured.frag</Frag></Material>";
}

// Writes 7 bytes per level: 30000 levels are 90000 bytes of opening tags and then 120000 of
// closing ones. The case that inserts a bad tag at byte 100000 relies on this layout: it is 10000
// bytes, exactly 2500 tags, into the closing half, so the insertion falls between two tags and
// splits none.
std::string nested(int depth)
{
    std::string text;
    for (int i = 0; i < depth; ++i)
        text += "<a>";
    for (int i = 0; i < depth; ++i)
        text += "</a>";
    return text;
}

// The first sphere of the grid, the first object the set-up loads, made of the given mesh and material.
Fixture sphere(const std::string &mesh, const std::string &materialPath)
{
    // Takes both paths relative to data/ and adds the prefix. The fixture's own path has none,
    // because fixture paths are already inside that folder.
    return {"renderObjects/sphere.renderObject", renderObject("data/" + mesh, "data/" + materialPath)};
}

// A valid mesh of three vertices (OBJ indices start at 1), for cases whose fault lies in the
// material, a shader or a texture: the mesh itself must add no log entry.
const Fixture kTriangle{"meshes/tri.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n"};
// Stops right before the vertex count, so a case can declare a count that disagrees with the data.
// The lengths matter: 36 bytes here, 10 for "2000000000", 135 in kPlyTail and 8 for the face line
// make the 189 bytes quoted in an expected message. Changing either string changes that number.
const std::string kPlyHead = "ply\nformat ascii 1.0\nelement vertex ";
// Declares one face and gives three vertices, but leaves the face line to the case. "3 0 1 7"
// after a count of 3 is a face naming vertex 7 where the last one is 2.
const std::string kPlyTail = "\nproperty float x\nproperty float y\nproperty float z\nelement face 1\n"
                             "property list uchar int vertex_indices\nend_header\n0 0 0\n1 0 0\n0 1 0\n";

// A material drawing the triangle with the given fragment shader: the messages of a shader failure.
std::vector<Fixture> withFragmentShader(std::vector<Fixture> shaders)
{
    // The caller supplies shaders/top.frag and whatever it includes; this adds the object, mesh
    // and material that lead the set-up to it. The order within the list is free, since the files
    // are all written before the set-up starts, so callers may also pass an empty list and append
    // shaders to the result.
    shaders.push_back(sphere("meshes/tri.obj", "materials/m.material"));
    shaders.push_back(kTriangle);
    shaders.push_back({"materials/m.material", material("data/shaders/geometry.vert", "data/shaders/top.frag")});
    return shaders;
}

// One failure reported at three levels, innermost first: the shader file, the shader of the
// material, then the material itself. The cases with different shader faults share these entries
// because the messages don't tell the faults apart. The two spaces after the colons are part of
// the compared text.
const std::vector<std::string> kShaderFailure = {
    "Error loading shader file", "Failed to create shader, material file:  data/materials/m.material",
    "Failed to open material file:  data/materials/m.material"};

// A textured material whose albedo map is data/textures/albedo.ktx.
std::vector<Fixture> withAlbedo(Fixture albedo)
{
    // Overwrites whatever path came in, so the cases leave it empty and give just contents and
    // kind. It must stay the path named in the material below and in albedoFailure().
    albedo.path = "textures/albedo.ktx";
    return {sphere("meshes/tri.obj", "materials/m.material"), kTriangle,
            {"materials/m.material", texturedMaterial("data/textures/albedo.ktx")}, albedo};
}

// The message is passed with its colon and one space, and the join adds a second space, which
// gives the double space of the other log entries. The cases choose between "Failed to load
// texture: " for a file refused on reading and "Failed to create texture: " for one that is read
// but can't be made into an OpenGL texture.
std::vector<std::string> albedoFailure(const char *message)
{
    return {std::string(message) + " data/textures/albedo.ktx",
            "Material failed to load texture:  data/textures/albedo.ktx",
            "Failed to open material file:  data/materials/m.material"};
}

// `depth` levels of `open` ... `close` inside a file's frame: models nested deeper than assimp's
// recursive parsers can follow.
std::string nestedModel(const std::string &head, const std::string &open, const std::string &close,
                        const std::string &tail, int depth)
{
    // `close` may be empty, for formats that nest by a count of children instead of by end marks.
    // `tail` then directly follows the innermost opening and becomes its content; with a non-empty
    // `close` it comes after the outermost level has ended.
    std::string text = head;
    for (int i = 0; i < depth; ++i)
        text += open;
    for (int i = 0; i < depth; ++i)
        text += close;
    return text + tail;
}

// A binary FBX file of `depth` records each holding the next (version 7400: 32-bit offsets).
std::string nestedBinaryFbx(int depth)
{
    // The length is given because the signature contains zero bytes: 20 characters, then a zero,
    // 0x1A and another zero. Built from the bare literal, the string would end at the first zero.
    std::string file("Kaydara FBX Binary  \0\x1a\0", 23);
    // Copies the value in the machine's own byte order. The format wants little-endian numbers, so
    // the file is right just on a little-endian machine; the same holds for the other binary
    // builders here.
    const auto word = [&](std::uint32_t v) { file.append(reinterpret_cast<const char *>(&v), 4); };
    word(7400);
    // A record opens with three 32-bit words, a name length byte and a one-letter name, 14 bytes
    // in all. The openings follow one another from `start`, so the null records that end them
    // begin at `nulls`.
    const std::size_t record = 13 + 1, start = file.size(), nulls = start + std::size_t(depth) * record;
    for (int i = 0; i < depth; ++i) {
        // The end offset counts from the start of the file. With depth 2, start is 27 and nulls
        // 55: the outer record ends at 55 + 26 = 81, after both null records, and the inner one at
        // 55 + 13 = 68. Computing the offsets up front lets the file be written in one pass,
        // without going back to fill them in.
        word(std::uint32_t(nulls + std::size_t(depth - i) * 13)); // ends after its children's null record
        // No properties, and so no property bytes: the two counts that follow the end offset.
        word(0);
        word(0);
        // The name length 1 and the name are separate literals because a hexadecimal escape takes
        // as many digits as follow. Written together as "\x01A" they would be the single byte
        // 0x1A.
        file += "\x01"
                "A";
    }
    // One 13-byte null record closes the children of each of the `depth` records and one more
    // closes the top level of the file.
    return file + std::string(std::size_t(depth + 1) * 13 + 160, '\0');
}

// A glTF 2.0 triangle under a chain of `depth` nodes, each listing the next `listed` times (more
// than once: a node of several parents, which the import copies per parent). With `binary` the
// JSON and the triangle's bytes go into a .glb container.
std::string gltfNodeChain(int depth, int listed, bool binary)
{
    // Writes all nodes but the last, which is appended further down with the mesh. Depth 3 gives
    // node 0 listing 1, node 1 listing 2, and node 2 holding the triangle.
    std::string nodes;
    for (int i = 0; i + 1 < depth; ++i) {
        std::string children;
        // Repeats the same index, so `listed` 2 gives node 0 the children [1,1]. The copies then
        // double at each level: depth 17 is 1 + 2 + 4 and so on up to 65536, 2^17 - 1 in total,
        // from 17 nodes in the file.
        for (int k = 0; k < listed; ++k)
            children += (k ? "," : "") + std::to_string(i + 1);
        nodes += "{\"children\":[" + children + "]},";
    }
    // Both forms declare 36 bytes, three corners of three 4-byte floats. In a .glb file the first
    // buffer has no uri, which makes the reader take its bytes from the binary chunk.
    const std::string buffer = binary ? "{\"byteLength\":36}"
                                      : "{\"byteLength\":36,\"uri\":\"data:application/octet-stream;base64,"
                                        "AAAAAAAAAAAAAAAAAACAPwAAAAAAAAAAAAAAAAAAgD8AAAAA\"}";
    // The scene lists node 0 alone, so every other node is reached through the chain. Each node in
    // `nodes` ends in a comma, which is why the mesh node can follow without one.
    std::string json = "{\"asset\":{\"version\":\"2.0\"},\"scene\":0,\"scenes\":[{\"nodes\":[0]}],\"nodes\":[" + nodes
        + "{\"mesh\":0}],\"meshes\":[{\"primitives\":[{\"attributes\":{\"POSITION\":0}}]}],\"buffers\":[" + buffer
        + "],\"bufferViews\":[{\"buffer\":0,\"byteLength\":36}],\"accessors\":[{\"bufferView\":0,"
          "\"componentType\":5126,\"count\":3,\"type\":\"VEC3\",\"min\":[0,0,0],\"max\":[1,1,0]}]}";
    if (!binary)
        return json;
    // The chunks of a .glb file are aligned to 4 bytes, and the JSON chunk is filled up with
    // spaces. The outer remainder turns the 4 of an already aligned text into 0: a size of 4n + 1
    // gets 3 spaces, 4n gets none. This must come before the lengths are written, as they include
    // the padding.
    json.append((4 - json.size() % 4) % 4, ' ');
    const float triangle[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    std::string file;
    const auto word = [&](std::uint32_t v) { file.append(reinterpret_cast<const char *>(&v), 4); };
    word(0x46546C67); // "glTF"
    word(2);
    // Length of the whole file: the 12-byte header, an 8-byte header for each of the two chunks,
    // the padded JSON and the 36 bytes of the triangle, which need no padding.
    word(std::uint32_t(12 + 8 + json.size() + 8 + sizeof triangle));
    word(std::uint32_t(json.size()));
    word(0x4E4F534A); // "JSON"
    file += json;
    word(sizeof triangle);
    word(0x004E4942); // "BIN"
    return file.append(reinterpret_cast<const char *>(triangle), sizeof triangle);
}

// The same in glTF 1.0, which names its nodes.
std::string gltf1NodeChain(int depth)
{
    // The last node is left out of the loop and gets the mesh in the return statement. With a
    // depth of 1 the loop doesn't run and n0, the scene's root, is itself the mesh node.
    std::string nodes;
    for (int i = 0; i + 1 < depth; ++i)
        nodes += "\"n" + std::to_string(i) + "\":{\"children\":[\"n" + std::to_string(i + 1) + "\"]},";
    return "{\"asset\":{\"version\":\"1.0\"},\"scene\":\"s\",\"scenes\":{\"s\":{\"nodes\":[\"n0\"]}},\"nodes\":{"
        + nodes + "\"n" + std::to_string(depth - 1)
        + "\":{\"meshes\":[\"m\"]}},\"meshes\":{\"m\":{\"primitives\":[{\"attributes\":{\"POSITION\":\"a\"},"
          "\"mode\":4}]}},\"accessors\":{\"a\":{\"bufferView\":\"v\",\"byteOffset\":0,\"componentType\":5126,"
          "\"count\":3,\"type\":\"VEC3\"}},\"bufferViews\":{\"v\":{\"buffer\":\"b\",\"byteOffset\":0,"
          "\"byteLength\":36}},\"buffers\":{\"b\":{\"byteLength\":36,\"uri\":\"data:application/octet-stream;"
          "base64,AAAAAAAAAAAAAAAAAACAPwAAAAAAAAAAAAAAAAAAgD8AAAAA\"}}}";
}

// A Collada triangle in the last of `count` library nodes, each naming the next `listed` times by
// <instance_node>; with `cycle` the last names the first too.
std::string colladaInstanceChain(int count, int listed, bool cycle)
{
    std::string nodes;
    for (int i = 0; i < count; ++i) {
        nodes += "<node id=\"n" + std::to_string(i) + "\">";
        // The last node has no successor, so the test on `i` keeps it from naming a node that
        // doesn't exist, which would be a different error from the one the cases are after.
        for (int k = 0; i + 1 < count && k < listed; ++k)
            nodes += "<instance_node url=\"#n" + std::to_string(i + 1) + "\"/>";
        // The geometry sits at the far end, so an importer has to follow the whole chain to reach
        // it. With `cycle` this node leads back to n0 and the chain has no end.
        if (i + 1 == count)
            nodes += std::string("<instance_geometry url=\"#g\"/>") + (cycle ? "<instance_node url=\"#n0\"/>" : "");
        nodes += "</node>\n";
    }
    // The visual scene has a node of its own that instances n0, so the model is `count` + 1 levels
    // deep. The exact-limit test subtracts one for this reason.
    return "<?xml version=\"1.0\"?>\n<COLLADA xmlns=\"http://www.collada.org/2005/11/COLLADASchema\" "
           "version=\"1.4.1\"><library_geometries><geometry id=\"g\"><mesh><source id=\"p\"><float_array "
           "id=\"pa\" count=\"9\">0 0 0 1 0 0 0 1 0</float_array><technique_common><accessor source=\"#pa\" "
           "count=\"3\" stride=\"3\"><param name=\"X\" type=\"float\"/><param name=\"Y\" type=\"float\"/><param "
           "name=\"Z\" type=\"float\"/></accessor></technique_common></source><vertices id=\"v\"><input "
           "semantic=\"POSITION\" source=\"#p\"/></vertices><triangles count=\"1\"><input semantic=\"VERTEX\" "
           "source=\"#v\" offset=\"0\"/><p>0 1 2</p></triangles></mesh></geometry></library_geometries>"
           "<library_nodes>"
        + nodes
        + "</library_nodes><library_visual_scenes><visual_scene id=\"s\"><node id=\"root\"><instance_node "
          "url=\"#n0\"/></node></visual_scene></library_visual_scenes><scene><instance_visual_scene "
          "url=\"#s\"/></scene></COLLADA>\n";
}

// Binary FBX (version 7400: 32-bit offsets): a record at `offset` with its properties (`count` of
// them, as bytes) and nested records, and the properties' encodings.
struct FbxRecord {
    std::string name;
    // Written to the file as given and not checked against `properties`: a caller that adds a
    // property must raise it too.
    int count = 0;
    std::string properties;
    std::vector<FbxRecord> children;
};

// End offsets are absolute file positions, so a record's bytes depend on where it will stand.
// `offset` must be the exact position at which the result is appended; bytes made for one place
// are wrong at another.
std::string fbxBytes(const FbxRecord &record, std::size_t offset)
{
    std::string body;
    // Where the first child starts: after this record's 13-byte header, name and properties. A
    // record at 27 with a one-letter name and no properties has its first child at 41.
    std::size_t at = offset + 13 + record.name.size() + record.properties.size();
    for (const FbxRecord &child : record.children) {
        body += fbxBytes(child, at);
        // Computed from the whole body so far, since a child's size is known just after it and its
        // own children have been written.
        at = offset + 13 + record.name.size() + record.properties.size() + body.size();
    }
    // The null record marks the end of a list of children, so a record without children has none.
    // It is added before the end offset is computed, because that offset includes it.
    if (!record.children.empty())
        body.append(13, '\0');
    std::string bytes;
    const auto word = [&](std::uint32_t v) { bytes.append(reinterpret_cast<const char *>(&v), 4); };
    // The header comes first in the file but needs the size of everything behind it, which is why
    // the body was built before it. The offset points just past the record, where its next sibling
    // begins.
    word(std::uint32_t(offset + 13 + record.name.size() + record.properties.size() + body.size()));
    word(std::uint32_t(record.count));
    word(std::uint32_t(record.properties.size()));
    // The length is a single byte, so a name can't exceed 255 characters; the longest here have
    // 18.
    bytes += char(record.name.size());
    return bytes + record.name + record.properties + body;
}

// A type letter followed by the raw bytes of the value. The size comes from T and isn't checked
// against the letter, so callers cast to the matching width: 64 bits for 'L', 32 for 'I'.
template <typename T>
std::string fbxProperty(char type, const T &value)
{
    return type + std::string(reinterpret_cast<const char *>(&value), sizeof value);
}

// The 32-bit length stands before the text and no terminator follows. It is taken from the
// string's size, so names with zero bytes inside are kept whole.
std::string fbxString(const std::string &text) { return fbxProperty('S', std::uint32_t(text.size())) + text; }

template <typename T>
std::string fbxArray(char type, const std::vector<T> &values)
{
    // Element count, encoding and byte length. Encoding 0 means that the values follow
    // uncompressed, so the byte length is just count times size: nine doubles give 9, 0 and 72.
    const std::uint32_t header[3] = {std::uint32_t(values.size()), 0, std::uint32_t(values.size() * sizeof(T))};
    return type + std::string(reinterpret_cast<const char *>(header), sizeof header)
        + std::string(reinterpret_cast<const char *>(values.data()), values.size() * sizeof(T));
}

// An FBX triangle under `levels` levels of Null models connected by C: "OO" (child, parent), with
// `perLevel` models a level, each the child of every model of the level above; with `cycle` the
// first model is also the child of the last. Text, or with `binary` the binary form.
std::string fbxModelGraph(int levels, int perLevel, bool cycle, bool binary)
{
    // The graph is first built as two plain lists and then written in one of the two forms, so
    // text and binary describe the same hierarchy. With 2 levels of one model and a cycle: models
    // 100 and 101 are Null, 102 is the Mesh, and the links are 100-0, 101-100, 102-101, 1-102 and
    // 100-102.
    std::vector<std::pair<int, const char *>> models; // ID, kind
    std::vector<std::pair<int, int>> links; // child, parent
    std::vector<int> above = {0}; // the root
    // Model IDs count up from 100, which keeps them apart from 0, the root, and 1, the geometry.
    int next = 100;
    // Runs once more than `levels`: the extra round adds the single Mesh model at the bottom.
    for (int level = 0; level <= levels; ++level) {
        std::vector<int> here;
        for (int k = 0; k < (level < levels ? perLevel : 1); ++k) {
            models.push_back({next, level < levels ? "Null" : "Mesh"});
            // Linking to each model above is what multiplies the copies. With two models a level,
            // level k (from 0) stands for 2^(k + 1) copies, so the last of 16 levels alone comes
            // to 65536, from 32 Null models.
            for (const int parent : above)
                links.push_back({next, parent});
            here.push_back(next++);
        }
        above = here;
    }
    // The Mesh model was added last, so its ID is `next` - 1.
    links.push_back({1, next - 1}); // the geometry
    // 100 is the first model made. It keeps its link to the root, so the loop can be reached from
    // there.
    if (cycle)
        links.push_back({100, next - 1});

    if (binary) {
        FbxRecord objects{"Objects", 0, "", {}};
        // The name and class of an object are one string, joined by the bytes 0 and 1; hence the
        // explicit lengths, 11 here and 8 for the models. The last corner of a polygon is stored
        // as its bitwise complement, so -3 is corner 2 and ends the triangle.
        objects.children.push_back(
            {"Geometry",
             3,
             fbxProperty('L', std::int64_t(1)) + fbxString(std::string("g\0\1Geometry", 11)) + fbxString("Mesh"),
             {{"Vertices", 1, fbxArray('d', std::vector<double>{0, 0, 0, 1, 0, 0, 0, 1, 0}), {}},
              {"PolygonVertexIndex", 1, fbxArray('i', std::vector<std::int32_t>{0, 1, -3}), {}}}});
        // The models share the name "m": the connections refer to them by ID, so the IDs are what
        // must differ.
        for (const auto &[id, kind] : models)
            objects.children.push_back(
                {"Model",
                 3,
                 fbxProperty('L', std::int64_t(id)) + fbxString(std::string("m\0\1Model", 8)) + fbxString(kind),
                 {{"Version", 1, fbxProperty('I', std::int32_t(232)), {}}}}); // read as a model only with a child
        FbxRecord connections{"Connections", 0, "", {}};
        for (const auto &[child, parent] : links)
            connections.children.push_back(
                {"C",
                 3,
                 fbxString("OO") + fbxProperty('L', std::int64_t(child)) + fbxProperty('L', std::int64_t(parent)),
                 {}});
        std::string file("Kaydara FBX Binary  \0\x1a\0", 23);
        const std::uint32_t version = 7400;
        file.append(reinterpret_cast<const char *>(&version), 4);
        const FbxRecord header{"FBXHeaderExtension",
                               0,
                               "",
                               {{"FBXHeaderVersion", 1, fbxProperty('I', std::int32_t(1003)), {}},
                                {"FBXVersion", 1, fbxProperty('I', std::int32_t(version)), {}}}};
        // The records have to be appended in this way, one by one: each call gets the file's
        // current size as its offset, and that is right just if everything before it is already in
        // the file.
        file += fbxBytes(header, file.size());
        file += fbxBytes(objects, file.size());
        file += fbxBytes(connections, file.size());
        // The first 13 zero bytes are the null record that ends the top level.
        return file + std::string(13 + 160, '\0');
    }
    // The starred numbers are array lengths and must agree with the values listed, nine
    // coordinates and three indices. Geometry 1 is the ID that the last model's connection names.
    std::string objects = "\tGeometry: 1, \"Geometry::g\", \"Mesh\" {\n\t\tVertices: *9 {\n\t\t\ta: 0,0,0,1,0,0,0,1,0\n"
                          "\t\t}\n\t\tPolygonVertexIndex: *3 {\n\t\t\ta: 0,1,-3\n\t\t}\n\t}\n";
    for (const auto &[id, kind] : models)
        objects +=
            "\tModel: " + std::to_string(id) + ", \"Model::m" + std::to_string(id) + "\", \"" + kind + "\" {\n\t}\n";
    // Child first, then parent, as in the binary form. Swapping them would turn the hierarchy
    // upside down.
    std::string connections;
    for (const auto &[child, parent] : links)
        connections += "\tC: \"OO\"," + std::to_string(child) + "," + std::to_string(parent) + "\n";
    return "; FBX 7.4.0 project file\nFBXHeaderExtension:  {\n\tFBXHeaderVersion: 1003\n\tFBXVersion: 7400\n}\n"
           "Objects:  {\n"
        + objects + "}\nConnections:  {\n" + connections + "}\n";
}

// A Valve SMD triangle on bone 0 of `bones` bones, each the child of the one before.
std::string smdBoneChain(int bones)
{
    std::string nodes, skeleton;
    // A bone's line is its number, its name and its parent's number. Bone 0 gets -1, which means
    // no parent; bone 2 gets 1. Each bone also has a line in the skeleton's frame at time 0.
    for (int i = 0; i < bones; ++i) {
        nodes += std::to_string(i) + " \"b" + std::to_string(i) + "\" " + std::to_string(i - 1) + "\n";
        skeleton += std::to_string(i) + " 0 0 0 0 0 0\n";
    }
    // The first number on each of the three corner lines is the bone it hangs on, 0. The mesh is
    // therefore at the root and the depth comes from the bones alone.
    return "version 1\nnodes\n" + nodes + "end\nskeleton\ntime 0\n" + skeleton
        + "end\ntriangles\nmat\n0 0 0 0 0 0 1 0 0\n0 1 0 0 0 0 1 1 0\n0 0 1 0 0 0 1 0 1\nend\n";
}

// A 3DS triangle object and a keyframer of `nodes` object nodes, each the child of the one before.
std::string tdsNodeChain(int nodes)
{
    // The length of a 3DS chunk includes its own 6-byte header: the corner list has 2 + 36 bytes
    // of data and a length of 44. Nested chunks are passed in as finished data, so each outer
    // length covers the inner ones.
    const auto chunk = [](std::uint16_t id, const std::string &data) {
        const std::uint32_t length = std::uint32_t(6 + data.size());
        return std::string(reinterpret_cast<const char *>(&id), 2)
            + std::string(reinterpret_cast<const char *>(&length), 4) + data;
    };
    const auto half = [](std::uint16_t v) { return std::string(reinterpret_cast<const char *>(&v), 2); };
    const float corners[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    // Three corners, then one face on corners 0, 1 and 2. Both lists start with a 16-bit count.
    const std::string mesh =
        chunk(0x4110, half(3) + std::string(reinterpret_cast<const char *>(corners), sizeof corners))
        + chunk(0x4120, half(1) + half(0) + half(1) + half(2) + half(0));
    std::string keyframer;
    // Each node carries its own ID and its parent's, both of 16 bits. For the first node i - 1 is
    // -1, which becomes 0xFFFF. `nodes` must therefore stay at 65535 or below, or a real ID would
    // equal that mark; the cases use 20000 at most.
    for (int i = 0; i < nodes; ++i)
        keyframer +=
            chunk(0xB002,
                  chunk(0xB030, half(std::uint16_t(i)))
                      + chunk(0xB010,
                              std::string("o\0", 2) + half(0) + half(0) + half(std::uint16_t(i - 1)))); // 0xFFFF: none
    // The object and the keyframer's nodes bear the same name, "o", which ties the nodes to the
    // triangle. The name's ending zero is part of the file, hence the explicit length of 2.
    return chunk(0x4D4D,
                 chunk(0x3D3D, chunk(0x4000, std::string("o\0", 2) + chunk(0x4100, mesh))) + chunk(0xB000, keyframer));
}

// A Blitz3D file of `depth` NODE chunks each inside the one before.
std::string b3dNodeChain(int depth)
{
    // Unlike in 3DS, the length leaves out the 8 bytes of tag and length.
    const auto chunk = [](const char *tag, const std::string &data) {
        const std::uint32_t length = std::uint32_t(data.size());
        return tag + std::string(reinterpret_cast<const char *>(&length), 4) + data;
    };
    // Position zero, scale one and the identity rotation, w first, so the nodes leave their
    // contents in place.
    const float transform[10] = {0, 0, 0, 1, 1, 1, 1, 0, 0, 0};
    const std::string node =
        std::string("n\0", 2) + std::string(reinterpret_cast<const char *>(transform), sizeof transform);
    // Outside in: the chunk k levels above the innermost is 8 + k + 1 node payloads long.
    std::string nodes;
    for (int i = 0; i < depth; ++i) {
        // A node payload is 42 bytes, the two of the name and 40 of the transform, so a chunk with
        // its header takes 50. At depth 2 the outer length is 2 * 50 - 8 = 92, its own payload
        // plus the inner chunk, and the inner one is 42. A chunk ends by its length, so nothing
        // has to be written to close it.
        const std::uint32_t length = std::uint32_t((depth - i) * (8 + node.size()) - 8);
        nodes += "NODE" + std::string(reinterpret_cast<const char *>(&length), 4) + node;
    }
    const std::uint32_t version = 1;
    return chunk("BB3D", std::string(reinterpret_cast<const char *>(&version), 4) + nodes);
}

// The name must be the one given to sphere() and to the expected messages; the three are matched
// by text alone.
Fixture deepModel(const std::string &name, std::string contents) { return {"meshes/" + name, std::move(contents)}; }

// The limit is spelled out, so these entries must be changed along with
// meshcheck::kMaxModelNesting. The first entry ends in a space and a line break, which the
// comparison includes.
std::vector<std::string> deepModelFailure(const std::string &name)
{
    return {"ERROR::ASSIMP::  the model nests deeper than 1024 levels: data/meshes/" + name + " \n",
            "Failed to open mesh file:  data/meshes/" + name};
}

// The texture limit is a parameter because it depends on the OpenGL driver: the case for a map
// that is too wide asks for one texel more than the limit, by a height of 1 to keep the file
// small.
std::vector<HostileCase> hostileCases(int maxTextureSize)
{
    std::vector<Fixture> includeChain = withFragmentShader({});
    // The bound is inclusive, so kMaxIncludeDepth + 1 files, top.frag among them, each include the
    // next. The last file is thereby one include deeper than the limit.
    for (int i = 0; i <= shader_limits::kMaxIncludeDepth; ++i)
        includeChain.push_back({"shaders/" + (i == 0 ? std::string("top.frag") : "chain" + std::to_string(i)),
                                "#include \"chain" + std::to_string(i + 1) + "\"\n"});
    // The end of the chain exists and is a plain shader, so the failure can't come from a missing
    // file.
    includeChain.push_back({"shaders/chain" + std::to_string(shader_limits::kMaxIncludeDepth + 1), "void main() {}\n"});
    // 21 files of some 800 bytes, each including the next twice: 1.7 GB if expanded in full.
    std::vector<Fixture> doubling = withFragmentShader({});
    const std::string padding(800, ' ');
    // File i is reached 2^i times, so d20 alone would be pasted in over a million times although
    // each file exists once.
    for (int i = 0; i < 21; ++i) {
        const std::string next = "#include \"d" + std::to_string(i + 1) + "\"\n";
        doubling.push_back({"shaders/" + (i == 0 ? std::string("top.frag") : "d" + std::to_string(i)),
                            padding + next + next});
    }
    // Gives the last include a target; without it the case could fail for a missing file instead
    // of for the size.
    doubling.push_back({"shaders/d21", "// end\n"});

    // Square, as the faces of a cube map must be, and reused for the 2D and array textures so that
    // these differ from a valid environment in their shape alone.
    const Extent face{4, 4, 1};
    // A case replaces or adds as few files as its fault needs. Those starting from sphere() go
    // wrong at the first object loaded, so later objects add no entries. Repeated entries count:
    // the material that is a FIFO is reported twice with the same words, and both are expected.
    return {
        {"RenderObjectNestedTooDeep",
         {{"renderObjects/sphere.renderObject", nested(30000)}},
         {"Failed to set xml content:  data/renderObjects/sphere.renderObject"}},
        {"MaterialNestedTooDeep",
         {sphere("meshes/tri.obj", "materials/deep.material"), kTriangle, {"materials/deep.material", nested(30000)}},
         {"Failed to set xml content:  data/materials/deep.material",
          "Failed to open material file:  data/materials/deep.material"}},
        {"MaterialNestedTooDeepWithAByteThatIsNoUtf8",
         {sphere("meshes/tri.obj", "materials/deep.material"),
          kTriangle,
          {"materials/deep.material", nested(30000).insert(100000, "</\xe1>")}},
         {"Failed to set xml content:  data/materials/deep.material",
          "Failed to open material file:  data/materials/deep.material"}},
        {"MaterialIsAFifo",
         {sphere("meshes/tri.obj", "materials/fifo.material"), kTriangle, {"materials/fifo.material", "", Kind::Fifo}},
         {"Failed to open material file:  data/materials/fifo.material",
          "Failed to open material file:  data/materials/fifo.material"}},
        {"RenderObjectIsDevZero",
         {{"renderObjects/sphere.renderObject", "", Kind::DevZero}},
         {"Failed to open render object file:  data/renderObjects/sphere.renderObject"}},
        {"MeshFaceNamesAVertexPastTheEnd",
         {sphere("meshes/bad.ply", "materials/sphere_constant.material"),
          {"meshes/bad.ply", kPlyHead + "3" + kPlyTail + "3 0 1 7\n"}},
         {"ERROR::ASSIMP::  Validation failed: aiMesh::mFaces[0]::mIndices[2] is out of range \n",
          "Failed to open mesh file:  data/meshes/bad.ply"}},
        {"MeshClaimsMoreVerticesThanItsFileHolds",
         {sphere("meshes/huge.ply", "materials/sphere_constant.material"),
          {"meshes/huge.ply", kPlyHead + "2000000000" + kPlyTail + "3 0 1 2\n"}},
         {"ERROR::ASSIMP::  the PLY header declares more elements than the file's 189 bytes can hold: "
          "data/meshes/huge.ply \n",
          "Failed to open mesh file:  data/meshes/huge.ply"}},
        {"MeshInColladaNestedTooDeep", // 10,000 nodes, 130 KB: a stack overflow in the import
         {sphere("meshes/deep.dae", "materials/sphere_constant.material"),
          deepModel(
              "deep.dae",
              nestedModel("<?xml version=\"1.0\"?>\n<COLLADA xmlns=\"http://www.collada.org/2005/11/COLLADASchema\" "
                          "version=\"1.4.1\"><library_visual_scenes><visual_scene id=\"s\">",
                          "<node>", "</node>",
                          "</visual_scene></library_visual_scenes><scene><instance_visual_scene url=\"#s\"/>"
                          "</scene></COLLADA>\n",
                          10000))},
         deepModelFailure("deep.dae")},
        // FBX and DirectX files survive 10,000 levels and overflow at 100,000 (0.7 to 2.7 MB).
        {"MeshInFbxTextNestedTooDeep",
         {sphere("meshes/deep.fbx", "materials/sphere_constant.material"),
          deepModel("deep.fbx", nestedModel("; FBX 7.4.0 project file\nObjects: {\n", "A: {\n", "}\n", "}\n", 100000))},
         deepModelFailure("deep.fbx")},
        {"MeshInBinaryFbxNestedTooDeep",
         {sphere("meshes/deep_binary.fbx", "materials/sphere_constant.material"),
          deepModel("deep_binary.fbx", nestedBinaryFbx(100000))},
         deepModelFailure("deep_binary.fbx")},
        {"MeshInDirectXNestedTooDeep",
         {sphere("meshes/deep.x", "materials/sphere_constant.material"),
          deepModel("deep.x", nestedModel("xof 0303txt 0032\n", "Frame a {\n", "}\n", "", 100000))},
         deepModelFailure("deep.x")},
        // glTF nests by node indices, not by its JSON: 100,000 nodes in a chain overflowed the stack.
        {"MeshInGlbNodeChainTooDeep",
         {sphere("meshes/deep.glb", "materials/sphere_constant.material"),
          deepModel("deep.glb", gltfNodeChain(100000, 1, true))},
         deepModelFailure("deep.glb")},
        {"MeshInGltf1NodeChainTooDeep",
         {sphere("meshes/deep.gltf", "materials/sphere_constant.material"),
          deepModel("deep.gltf", gltf1NodeChain(100000))},
         deepModelFailure("deep.gltf")},
        {"MeshInGltfSharingNodesPerLevel", // 17 levels, 131,071 copies, from a file under 1 KB
         {sphere("meshes/shared.gltf", "materials/sphere_constant.material"),
          deepModel("shared.gltf", gltfNodeChain(17, 2, false))},
         {"ERROR::ASSIMP::  the model's shared nodes expand into more than 65536 copies: data/meshes/shared.gltf \n",
          "Failed to open mesh file:  data/meshes/shared.gltf"}},
        // Collada names nodes by <instance_node>: a chain of 20,000 (1.1 MB) and a node naming itself
        // overflowed the stack in the import.
        {"MeshInColladaInstanceChainTooDeep",
         {sphere("meshes/chain.dae", "materials/sphere_constant.material"),
          deepModel("chain.dae", colladaInstanceChain(20000, 1, false))},
         deepModelFailure("chain.dae")},
        {"MeshInColladaInstancingItself",
         {sphere("meshes/cycle.dae", "materials/sphere_constant.material"),
          deepModel("cycle.dae", colladaInstanceChain(3, 1, true))},
         {"ERROR::ASSIMP::  the model's nodes contain themselves: data/meshes/cycle.dae \n",
          "Failed to open mesh file:  data/meshes/cycle.dae"}},
        {"MeshInColladaInstancingTwicePerLevel",
         {sphere("meshes/shared.dae", "materials/sphere_constant.material"),
          deepModel("shared.dae", colladaInstanceChain(17, 2, false))},
         {"ERROR::ASSIMP::  the model's shared nodes expand into more than 65536 copies: data/meshes/shared.dae \n",
          "Failed to open mesh file:  data/meshes/shared.dae"}},
        {"MeshInX3dUsingAnEnclosingNode", // USE of an element it is inside: a stack overflow in the import
         {sphere("meshes/cycle.x3d", "materials/sphere_constant.material"),
          deepModel("cycle.x3d",
                    "<?xml version=\"1.0\"?>\n<X3D version=\"3.3\"><Scene><Transform DEF=\"a\"><Shape>"
                    "<IndexedTriangleSet index=\"0 1 2\"><Coordinate point=\"0 0 0 1 0 0 0 1 0\"/>"
                    "</IndexedTriangleSet></Shape><Transform><Transform USE=\"a\"/></Transform></Transform>"
                    "</Scene></X3D>\n")},
         {"ERROR::ASSIMP::  the model's nodes contain themselves: data/meshes/cycle.x3d \n",
          "Failed to open mesh file:  data/meshes/cycle.x3d"}},
        // FBX's model hierarchy is its connections: a chain of 20,000 (1.6 MB) or a model under itself
        // overflowed the stack in the import; two models a level under both of the level above, 18
        // levels in 3.6 KB, took 1.9 GB.
        {"MeshInFbxConnectionChainTooDeep",
         {sphere("meshes/chain.fbx", "materials/sphere_constant.material"),
          deepModel("chain.fbx", fbxModelGraph(20000, 1, false, false))},
         deepModelFailure("chain.fbx")},
        {"MeshInFbxModelUnderItself",
         {sphere("meshes/cycle.fbx", "materials/sphere_constant.material"),
          deepModel("cycle.fbx", fbxModelGraph(2, 1, true, false))},
         {"ERROR::ASSIMP::  the model's nodes contain themselves: data/meshes/cycle.fbx \n",
          "Failed to open mesh file:  data/meshes/cycle.fbx"}},
        {"MeshInFbxModelsUnderEveryModelOfTheLevelAbove",
         {sphere("meshes/shared.fbx", "materials/sphere_constant.material"),
          deepModel("shared.fbx", fbxModelGraph(16, 2, false, false))},
         {"ERROR::ASSIMP::  the model's shared nodes expand into more than 65536 copies: data/meshes/shared.fbx \n",
          "Failed to open mesh file:  data/meshes/shared.fbx"}},
        // The same in binary FBX: crashed and took as much as in text.
        {"MeshInBinaryFbxConnectionChainTooDeep",
         {sphere("meshes/chain_binary.fbx", "materials/sphere_constant.material"),
          deepModel("chain_binary.fbx", fbxModelGraph(20000, 1, false, true))},
         deepModelFailure("chain_binary.fbx")},
        {"MeshInBinaryFbxModelUnderItself",
         {sphere("meshes/cycle_binary.fbx", "materials/sphere_constant.material"),
          deepModel("cycle_binary.fbx", fbxModelGraph(2, 1, true, true))},
         {"ERROR::ASSIMP::  the model's nodes contain themselves: data/meshes/cycle_binary.fbx \n",
          "Failed to open mesh file:  data/meshes/cycle_binary.fbx"}},
        {"MeshInBinaryFbxModelsUnderEveryModelOfTheLevelAbove",
         {sphere("meshes/shared_binary.fbx", "materials/sphere_constant.material"),
          deepModel("shared_binary.fbx", fbxModelGraph(16, 2, false, true))},
         {"ERROR::ASSIMP::  the model's shared nodes expand into more than 65536 copies: "
          "data/meshes/shared_binary.fbx \n",
          "Failed to open mesh file:  data/meshes/shared_binary.fbx"}},
        {"MeshInFbxWithAModelIdGivenTwice", // the check itself once read past its node list
         {sphere("meshes/twice.fbx", "materials/sphere_constant.material"),
          deepModel("twice.fbx",
                    "; FBX 7.4.0 project file\nObjects:  {\n\tModel: 100, \"Model::a\", \"Mesh\" {\n\t}\n"
                    "\tModel: 100, \"Model::b\", \"Null\" {\n\t}\n}\nConnections:  {\n\tC: \"OO\",100,0\n"
                    "\tC: \"OO\",100,100\n}\n")},
         {"ERROR::ASSIMP::  the model's nodes contain themselves: data/meshes/twice.fbx \n",
          "Failed to open mesh file:  data/meshes/twice.fbx"}},
        // At the limit a model loads (its triangle the sphere's mesh); one level more it does not.
        {"MeshInGltfChainAtTheLimit",
         {sphere("meshes/limit.gltf", "materials/sphere_constant.material"),
          deepModel("limit.gltf", gltfNodeChain(1024, 1, false))},
         {}},
        {"MeshInGltfChainOneLevelPastTheLimit",
         {sphere("meshes/past.gltf", "materials/sphere_constant.material"),
          deepModel("past.gltf", gltfNodeChain(1025, 1, false))},
         deepModelFailure("past.gltf")},
        {"MeshInAc3dNestedTooDeep", // 10,000 objects each the one kid of the one before, 200 KB
         {sphere("meshes/deep.ac", "materials/sphere_constant.material"),
          deepModel("deep.ac",
                    nestedModel("AC3Db\nMATERIAL \"\" rgb 1 1 1 amb 0.2 0.2 0.2 emis 0 0 0 spec 0.5 0.5 0.5 shi 10 "
                                "trans 0\nOBJECT world\nkids 1\n",
                                "OBJECT group\nkids 1\n", "",
                                "OBJECT poly\nnumvert 3\n0 0 0\n1 0 0\n0 1 0\nnumsurf 1\nSURF 0x10\nmat 0\n"
                                "refs 3\n0 0 0\n1 0 0\n2 0 0\nkids 0\n",
                                10000))},
         deepModelFailure("deep.ac")},
        {"MeshInSmdBoneChainTooDeep", // 100,000 bones by parent index, 3 MB: a stack overflow in the import
         {sphere("meshes/deep.smd", "materials/sphere_constant.material"), deepModel("deep.smd", smdBoneChain(100000))},
         deepModelFailure("deep.smd")},
        {"MeshIn3dsKeyframerChainTooDeep", // 20,000 nodes by parent ID, 560 KB: a stack overflow in the import
         {sphere("meshes/deep.3ds", "materials/sphere_constant.material"), deepModel("deep.3ds", tdsNodeChain(20000))},
         deepModelFailure("deep.3ds")},
        {"MeshInB3dNestedTooDeep", // 100,000 NODE chunks, 5 MB: a stack overflow in the import
         {sphere("meshes/deep.b3d", "materials/sphere_constant.material"), deepModel("deep.b3d", b3dNodeChain(100000))},
         deepModelFailure("deep.b3d")},
        {"MeshIsAFifo",
         {sphere("meshes/fifo.obj", "materials/sphere_constant.material"), {"meshes/fifo.obj", "", Kind::Fifo}},
         {"ERROR::ASSIMP::  not a regular file: data/meshes/fifo.obj \n",
          "Failed to open mesh file:  data/meshes/fifo.obj"}},
        {"MeshMaterialLibraryIsAFifo",
         {sphere("meshes/lib.obj", "materials/sphere_constant.material"),
          {"meshes/lib.obj", "mtllib fifo.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n"},
          {"meshes/fifo.mtl", "", Kind::Fifo}},
         {}}, // the import goes on without the library: the set-up continues past the mesh
        {"ShaderIsAFifo", withFragmentShader({{"shaders/top.frag", "", Kind::Fifo}}), kShaderFailure},
        {"ShaderIncludesDevZero",
         withFragmentShader({{"shaders/top.frag", "#include \"zero\"\n"}, {"shaders/zero", "", Kind::DevZero}}),
         kShaderFailure},
        {"ShaderIncludeChainTooDeep", includeChain, kShaderFailure},
        {"ShaderIncludesDoublingPerLevel", doubling, kShaderFailure},
        {"TextureIsDevZero", withAlbedo({"", "", Kind::DevZero}), albedoFailure("Failed to load texture: ")},
        {"TextureIsAFifo", withAlbedo({"", "", Kind::Fifo}), albedoFailure("Failed to load texture: ")},
        {"MaterialMapIsAVolume", withAlbedo({"", ktx(TARGET_3D, FORMAT_RGBA8_UNORM_PACK8, {4, 4, 4}, 1)}),
         albedoFailure("Failed to load texture: ")},
        {"MaterialMapIsACubeMap", withAlbedo({"", ktx(TARGET_CUBE, FORMAT_RGBA8_UNORM_PACK8, face, 6)}),
         albedoFailure("Failed to load texture: ")},
        {"MaterialMapWiderThanOpenGLTakes",
         withAlbedo({"", ktx(TARGET_2D, FORMAT_RGBA8_UNORM_PACK8, {std::uint32_t(maxTextureSize) + 1, 1, 1}, 1)}),
         albedoFailure("Failed to create texture: ")},
        {"EnvironmentIsA2DTexture",
         {{"textures/park_cubemap.ktx", ktx(TARGET_2D, FORMAT_RGBA16_SFLOAT_PACK16, face, 1)}},
         {"Failed to load texture:  data/textures/park_cubemap.ktx"}},
        {"EnvironmentIsAVolume",
         {{"textures/park_cubemap.ktx", ktx(TARGET_3D, FORMAT_RGBA16_SFLOAT_PACK16, {4, 4, 4}, 1)}},
         {"Failed to load texture:  data/textures/park_cubemap.ktx"}},
        {"EnvironmentIsAFifo",
         {{"textures/park_cubemap.ktx", "", Kind::Fifo}},
         {"Failed to load texture:  data/textures/park_cubemap.ktx"}},
        {"EnvironmentIsARadianceHeaderAlone", // 16384 x 8192 pixels declared in 52 bytes
         {{"textures/park_cubemap.ktx", "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 8192 +X 16384\n"}},
         {"Failed to load texture:  data/textures/park_cubemap.ktx"}},
        {"EnvironmentIsAnArray",
         {{"textures/park_cubemap.ktx", ktx(TARGET_2D_ARRAY, FORMAT_RGBA16_SFLOAT_PACK16, face, 1)}},
         {"Failed to load texture:  data/textures/park_cubemap.ktx"}},
        {"EnvironmentInAnIntegerFormat",
         {{"textures/park_cubemap.ktx", ktx(TARGET_CUBE, FORMAT_RGBA8_UINT_PACK8, face, 6)}},
         {"Failed to create texture:  data/textures/park_cubemap.ktx"}},
        {"EnvironmentInAScaledFormat",
         {{"textures/park_cubemap.ktx", ktx(TARGET_CUBE, FORMAT_RGBA8_USCALED_PACK8, face, 6)}},
         {"Failed to create texture:  data/textures/park_cubemap.ktx"}},
        {"EnvironmentInPvrtc",
         {{"textures/park_cubemap.ktx", ktx(TARGET_CUBE, FORMAT_RGBA_PVRTC1_8X8_UNORM_BLOCK32, {8, 8, 1}, 6)}},
         {"Failed to create texture:  data/textures/park_cubemap.ktx"}},
    };
}

// Setting up a Renderer and asking for the texture limit need a current OpenGL context. The
// nesting test calls just the file check and so is a plain TEST.
class HostileData : public vantorel::test::GlContextTest {};

// Each nesting count at its limit: a model exactly kMaxModelNesting levels deep passes the check
// and one level more is refused, in every format it counts (an off-by-one in any of them passed
// the tests of 10,000 levels and more). Levels as each format's check counts them: elements, braces
// or records below the file's own wrappers, nodes of a chain, bones, objects.
TEST(ModelNesting, ExactlyTheLimitPassesAndOneMoreIsRefused)
{
    // Each function takes the depth as the check counts it and subtracts the levels its builder
    // adds by itself, such as the Mesh model below the Null ones. The file name's extension goes
    // with the format, and the name also labels failures.
    const struct {
        const char *file;
        std::function<std::string(int)> model;
    } formats[] = {
        {"chain.gltf", [](int depth) { return gltfNodeChain(depth, 1, false); }},
        {"chain.glb", [](int depth) { return gltfNodeChain(depth, 1, true); }},
        {"chain1.gltf", [](int depth) { return gltf1NodeChain(depth); }},
        {"nested.dae", // XML elements, the three around the nodes included
         [](int depth) {
             // At the limit of 1024 this writes 1021 nodes inside the three outer elements.
             return nestedModel("<?xml version=\"1.0\"?>\n<COLLADA><library_visual_scenes><visual_scene id=\"s\">",
                                "<node>", "</node>", "</visual_scene></library_visual_scenes></COLLADA>\n", depth - 3);
         }},
        {"instances.dae", [](int depth) { return colladaInstanceChain(depth - 1, 1, false); }}, // under the scene's node
        {"braces.fbx", [](int depth) { return nestedModel("; FBX 7.4.0 project file\n", "A: {\n", "}\n", "", depth); }},
        {"records.fbx", [](int depth) { return nestedBinaryFbx(depth); }},
        {"models.fbx", [](int depth) { return fbxModelGraph(depth - 1, 1, false, false); }}, // and the mesh's model
        {"models_binary.fbx", [](int depth) { return fbxModelGraph(depth - 1, 1, false, true); }},
        {"frames.x", [](int depth) { return nestedModel("xof 0303txt 0032\n", "Frame a {\n", "}\n", "", depth); }},
        {"objects.ac",
         [](int depth) {
             // Here `depth` counts the groups. The poly inside the innermost one has no kids and
             // adds no level, so 1024 groups around it still pass.
             return nestedModel("AC3Db\nMATERIAL \"\" rgb 1 1 1 amb 0.2 0.2 0.2 emis 0 0 0 spec 0.5 0.5 0.5 shi 10 "
                                "trans 0\n",
                                "OBJECT group\nkids 1\n", "",
                                "OBJECT poly\nnumvert 3\n0 0 0\n1 0 0\n0 1 0\nnumsurf 1\nSURF 0x10\nmat 0\n"
                                "refs 3\n0 0 0\n1 0 0\n2 0 0\nkids 0\n",
                                depth);
         }},
        {"bones.smd", [](int depth) { return smdBoneChain(depth); }},
        {"nodes.3ds", [](int depth) { return tdsNodeChain(depth); }},
        {"nodes.b3d", [](int depth) { return b3dNodeChain(depth); }},
    };
    QTemporaryDir dir;
    for (const auto &format : formats)
        for (const int depth : {meshcheck::kMaxModelNesting, meshcheck::kMaxModelNesting + 1}) {
            SCOPED_TRACE(std::string(format.file) + " " + std::to_string(depth));
            const std::string path = dir.filePath(format.file).toStdString();
            // The stream is a temporary, so it is flushed and closed at the end of this statement,
            // before the check opens the file. Binary mode keeps the bytes as built, and the
            // second depth overwrites the file of the first.
            std::ofstream(path, std::ios::binary) << format.model(depth);
            const std::string problem = meshFileProblem(path.c_str());
            // An empty string means that the check has nothing to object to. The refusal is
            // compared in full, path included, so a file refused for some other reason doesn't
            // count as a pass.
            if (depth == meshcheck::kMaxModelNesting)
                EXPECT_EQ(problem, "");
            else
                EXPECT_EQ(problem, "the model nests deeper than 1024 levels: " + path);
        }
}

TEST_F(HostileData, EachBrokenFileFailsTheSetUpWithItsMessages)
{
    GLint maxTextureSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize);
    for (const HostileCase &c : hostileCases(maxTextureSize)) {
        SCOPED_TRACE(c.name);
        // A new folder for each case, so no file of one case reaches the next. It comes before the
        // renderer, which reads from it during set-up.
        ScratchDataDir data;
        for (const Fixture &file : c.files) {
            // Nobody opens the FIFO for writing, so a plain blocking open for reading would wait
            // forever. /dev/zero opens at once but has no end, so reading it to the end wouldn't
            // finish. Either one would show up as a test that hangs.
            if (file.kind == Kind::Fifo)
                data.makeFifo(file.path);
            else if (file.kind == Kind::DevZero)
                data.link(file.path, "/dev/zero");
            else
                data.write(file.path, file.contents);
        }
        // Starts after the files are in place, so the entries compared below come from the
        // renderer.
        LogCapture log;
        // On the heap so that it can be destroyed at a chosen point, before the OpenGL error check
        // at the end of the round.
        auto renderer = std::make_unique<Renderer>();
        const bool setUp = renderer->setup(QSize(64, 48), 0);
        if (c.log.empty()) {
            EXPECT_TRUE(setUp);
        } else {
            EXPECT_FALSE(setUp);
        }
        // Equality of the whole list: a missing entry, an extra one or a different order fails the
        // case. It is checked after successful set-ups too, which must log nothing.
        EXPECT_EQ(log.entries(), c.log);
        // Destroys the renderer, half set up or not, while the context is still there. The error
        // check after it thus also covers the release of whatever the set-up had made before it
        // failed.
        renderer.reset();
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
}

} // namespace
