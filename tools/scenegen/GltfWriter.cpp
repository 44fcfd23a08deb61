/*
 * Collects materials, images, meshes and nodes in lists and turns them into glTF text and buffer
 * bytes on request. The add methods return list positions, and these numbers are how primitives,
 * nodes, textures and roots refer to one another. Both output forms go through document, which
 * first lays out all binary data, then closes the buffer, and only then assembles the JSON around
 * it. They differ in how the buffer is described and where its bytes end up. Writing changes
 * nothing in the writer, so one writer can give both forms.
 */
#include "GltfWriter.h"

#include <charconv>
#include <cmath>

namespace scenegen {

namespace {

// Shortest decimal that reads back as the same float: the accessors' bounds must equal the data.
void appendNumber(std::string &out, float value)
{
    // to_chars ignores the locale, so the decimal sign is a point everywhere, as JSON needs. The
    // shortest form of a float fits well within 32 characters.
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, size_t(r.ptr - buf));
}

template <int N, typename V>
void appendVector(std::string &out, const V &v)
{
    out.push_back('[');
    for (int i = 0; i < N; ++i) {
        if (i)
            out.push_back(',');
        appendNumber(out, v[i]);
    }
    out.push_back(']');
}

// Copies the elements' memory as it stands, so T must be plain data without padding. glTF buffers
// are little-endian, which makes that byte order a precondition on the host.
template <typename T>
void appendBytes(std::string &bin, const std::vector<T> &values)
{
    bin.append(reinterpret_cast<const char *>(values.data()), values.size() * sizeof(T));
}

// Shifts out the lowest byte first, whatever the host's order: 2 becomes the bytes 2, 0, 0, 0.
void appendUint32(std::string &out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(char((value >> (8 * i)) & 0xFFu));
}

// Adds the quotes and nothing else: the text must already be valid inside a JSON string.
std::string quoted(const std::string &text) { return "\"" + text + "\""; }

// The buffer's bytes and the JSON arrays that point into them.
struct Layout {
    std::string bin, views, accessors, meshes, images;
    int viewCount = 0, accessorCount = 0;

    int addView(const std::string &bytes, const char *target)
    {
        // Must run before the offset is written below. With 10 bytes in the buffer, two zeros are
        // added and the view starts at 12; the outer remainder turns a padding of 4 into 0. The
        // padding belongs to no view's byteLength.
        bin.append((4 - bin.size() % 4) % 4, '\0'); // every view on a 4-byte boundary
        views += std::string(viewCount ? "," : "") + "{\"buffer\":0,\"byteOffset\":" + std::to_string(bin.size())
            + ",\"byteLength\":" + std::to_string(bytes.size()) + (target ? std::string(",\"target\":") + target : "")
            + "}";
        bin += bytes;
        return viewCount++;
    }

    // No byteOffset is written, so an accessor starts at its view's first byte and each array
    // needs a view of its own. The bounds are ready-made JSON that brings its leading comma.
    int addAccessor(int view, int componentType, size_t count, const char *type, const std::string &bounds = {})
    {
        accessors += std::string(accessorCount ? "," : "") + "{\"bufferView\":" + std::to_string(view)
            + ",\"componentType\":" + std::to_string(componentType) + ",\"count\":" + std::to_string(count)
            + ",\"type\":\"" + type + "\"" + bounds + "}";
        return accessorCount++;
    }
};

template <typename T>
std::string bytesOf(const std::vector<T> &values)
{
    std::string bytes;
    appendBytes(bytes, values);
    return bytes;
}

std::string textureJson(const char *key, const GltfTextureRef &t, const char *amountKey)
{
    if (t.image < 0)
        return {};
    // The image's number serves as the texture's number because document writes exactly one
    // texture for each image, in the same order. The leading comma lets the caller append the
    // result, or the empty text for no texture, without checking.
    std::string out = std::string(",\"") + key + "\":{\"index\":" + std::to_string(t.image);
    if (amountKey) {
        out += std::string(",\"") + amountKey + "\":";
        appendNumber(out, t.amount);
    }
    return out + "}";
}

} // namespace

int GltfWriter::addMaterial(const GltfMaterial &material)
{
    materials.push_back(material);
    return int(materials.size() - 1);
}

int GltfWriter::addImage(const GltfImage &image)
{
    images.push_back(image);
    return int(images.size() - 1);
}

// The position returned is what GltfNode::mesh expects. The primitives are moved in, so a caller
// that moves its own list here avoids copying the vertices.
int GltfWriter::addMesh(const std::string &name, std::vector<GltfPrimitive> primitives)
{
    meshes.push_back({name, std::move(primitives)});
    return int(meshes.size() - 1);
}

// Stores a copy, so later changes to the caller's node have no effect. A node does not become a
// root by this; the caller puts its number into roots or into a parent's children.
int GltfWriter::addNode(const GltfNode &node)
{
    nodes.push_back(node);
    return int(nodes.size() - 1);
}

std::string GltfWriter::document(std::string &bin,
                                 const std::function<std::string(const std::string &)> &describeBuffer) const
{
    // The vectors go into the buffer as raw memory, so glm must keep them tightly packed.
    static_assert(sizeof(glm::vec3) == 12 && sizeof(glm::vec2) == 8 && sizeof(glm::vec4) == 16);
    Layout layout;
    for (size_t m = 0; m < meshes.size(); ++m) {
        std::string primitives;
        for (const GltfPrimitive &p : meshes[m].primitives) {
            const size_t count = p.mesh.vertices.size();
            std::vector<glm::vec3> positions(count), normals(count);
            std::vector<glm::vec2> uvs(count);
            // Starting from opposite infinities, the first vertex replaces both bounds, and no
            // special case is needed for it.
            glm::vec3 lo(INFINITY), hi(-INFINITY);
            for (size_t i = 0; i < count; ++i) {
                positions[i] = p.mesh.vertices[i].position;
                normals[i] = p.mesh.vertices[i].normal;
                uvs[i] = p.mesh.vertices[i].uv; // (u, t): t is glTF's v, down from the top row
                lo = glm::min(lo, positions[i]);
                hi = glm::max(hi, positions[i]);
            }
            // Three 32-bit indices per triangle, in the triangle's own order, which keeps its
            // winding.
            std::vector<uint32_t> indices;
            indices.reserve(p.mesh.triangles.size() * 3);
            for (const auto &t : p.mesh.triangles)
                indices.insert(indices.end(), t.begin(), t.end());
            std::string bounds = ",\"min\":";
            appendVector<3>(bounds, lo);
            bounds += ",\"max\":";
            appendVector<3>(bounds, hi);
            // The component type has to match the element type of the bytes: 5126 goes with the
            // float vectors, 5125 with the uint32_t indices. glTF requires min and max for
            // POSITION, so only this accessor carries bounds.
            const int position = layout.addAccessor(layout.addView(bytesOf(positions), "34962"), 5126, count, "VEC3", bounds);
            const int normal = layout.addAccessor(layout.addView(bytesOf(normals), "34962"), 5126, count, "VEC3");
            std::string attributes = "\"POSITION\":" + std::to_string(position) + ",\"NORMAL\":" + std::to_string(normal);
            if (p.tangents) {
                // The accessor uses the vertex count, so tangentFrames has to return one
                // four-component tangent per vertex.
                const int tangent =
                    layout.addAccessor(layout.addView(bytesOf(tangentFrames(p.mesh)), "34962"), 5126, count, "VEC4");
                attributes += ",\"TANGENT\":" + std::to_string(tangent);
            }
            const int uv = layout.addAccessor(layout.addView(bytesOf(uvs), "34962"), 5126, count, "VEC2");
            const int index = layout.addAccessor(layout.addView(bytesOf(indices), "34963"), 5125, indices.size(), "SCALAR");
            attributes += ",\"TEXCOORD_0\":" + std::to_string(uv);
            // A negative material is left out, and a glTF reader then uses the default material.
            primitives += std::string(primitives.empty() ? "" : ",") + "{\"attributes\":{" + attributes
                + "},\"indices\":" + std::to_string(index) + ",\"mode\":4"
                + (p.material >= 0 ? ",\"material\":" + std::to_string(p.material) : "") + "}";
        }
        layout.meshes += std::string(m ? "," : "") + "{\"name\":" + quoted(meshes[m].name) + ",\"primitives\":["
            + primitives + "]}";
    }
    for (size_t i = 0; i < images.size(); ++i) {
        const GltfImage &image = images[i];
        std::string source;
        // Only BufferView adds to the binary data, which is why images are handled before the
        // buffer is closed. For File only the name is written here; the bytes stay with the
        // caller.
        switch (image.storage) {
        case GltfImageStorage::BufferView:
            source = "\"bufferView\":" + std::to_string(layout.addView(image.bytes, nullptr)) + ",\"mimeType\":"
                + quoted(image.mimeType);
            break;
        case GltfImageStorage::DataUri:
            source = "\"uri\":" + quoted("data:" + image.mimeType + ";base64," + base64(image.bytes));
            break;
        case GltfImageStorage::File: source = "\"uri\":" + quoted(image.uri); break;
        }
        layout.images += std::string(i ? "," : "") + "{" + source + "}";
    }
    // Pads the end as well, so that the size reported by describeBuffer is already a multiple of
    // four and glb can use the bytes as a chunk unchanged.
    layout.bin.append((4 - layout.bin.size() % 4) % 4, '\0');
    bin = std::move(layout.bin);

    std::string out = "{\"asset\":{\"version\":\"2.0\",\"generator\":\"Vantorel scene generator\"},\"scene\":0,"
                      "\"scenes\":[{\"nodes\":[";
    for (size_t i = 0; i < roots.size(); ++i)
        out += (i ? "," : "") + std::to_string(roots[i]);
    out += "]}],\"nodes\":[";
    for (size_t i = 0; i < nodes.size(); ++i) {
        const GltfNode &n = nodes[i];
        out += std::string(i ? "," : "") + "{\"name\":" + quoted(n.name);
        if (n.mesh >= 0)
            out += ",\"mesh\":" + std::to_string(n.mesh);
        // Translation, rotation and scale are written only when they differ from the identity,
        // which readers assume for an absent key.
        if (n.translation != glm::vec3(0.0f)) {
            out += ",\"translation\":";
            appendVector<3>(out, n.translation);
        }
        if (n.rotation != glm::quat(1.0f, 0.0f, 0.0f, 0.0f)) {
            out += ",\"rotation\":"; // x, y, z, w
            appendVector<4>(out, glm::vec4(n.rotation.x, n.rotation.y, n.rotation.z, n.rotation.w));
        }
        if (n.scale != glm::vec3(1.0f)) {
            out += ",\"scale\":";
            appendVector<3>(out, n.scale);
        }
        if (!n.children.empty()) {
            out += ",\"children\":[";
            for (size_t c = 0; c < n.children.size(); ++c)
                out += (c ? "," : "") + std::to_string(n.children[c]);
            out += "]";
        }
        out += "}";
    }
    out += "],\"meshes\":[" + layout.meshes + "]";
    // glTF does not allow empty arrays, so without materials the key is left out; the images below
    // are treated alike.
    if (!materials.empty()) {
        out += ",\"materials\":[";
        for (size_t i = 0; i < materials.size(); ++i) {
            const GltfMaterial &m = materials[i];
            out += std::string(i ? "," : "") + "{\"pbrMetallicRoughness\":{\"baseColorFactor\":";
            appendVector<4>(out, m.baseColorFactor);
            out += ",\"metallicFactor\":";
            appendNumber(out, m.metallicFactor);
            out += ",\"roughnessFactor\":";
            appendNumber(out, m.roughnessFactor);
            // The brace after the second texture closes pbrMetallicRoughness: base colour and
            // metallic-roughness belong inside it, normal and occlusion to the material itself.
            // Only these last two carry an amount, each under its own key.
            out += textureJson("baseColorTexture", m.baseColorTexture, nullptr)
                + textureJson("metallicRoughnessTexture", m.metallicRoughnessTexture, nullptr) + "}"
                + textureJson("normalTexture", m.normalTexture, "scale")
                + textureJson("occlusionTexture", m.occlusionTexture, "strength") + ",\"alphaMode\":"
                + quoted(m.alphaMode);
            // The cutoff has a meaning only in MASK mode.
            if (m.alphaMode == "MASK") {
                out += ",\"alphaCutoff\":";
                appendNumber(out, m.alphaCutoff);
            }
            out += std::string(",\"doubleSided\":") + (m.doubleSided ? "true" : "false") + "}";
        }
        out += "]";
    }
    if (!images.empty()) {
        // Texture i points at image i, the pairing that textureJson relies on.
        out += ",\"images\":[" + layout.images + "],\"textures\":[";
        for (size_t i = 0; i < images.size(); ++i)
            out += (i ? "," : "") + std::string("{\"source\":") + std::to_string(i) + "}";
        out += "]";
    }
    out += ",\"buffers\":[" + describeBuffer(bin) + "],\"bufferViews\":[" + layout.views + "],\"accessors\":["
        + layout.accessors + "]}";
    return out;
}

std::string GltfWriter::glb() const
{
    std::string bin;
    std::string json = document(bin, [](const std::string &b) { return "{\"byteLength\":" + std::to_string(b.size()) + "}"; });
    // Chunks are padded to four bytes: the JSON with spaces, the binary with zeros (done already).
    json.resize((json.size() + 3) & ~size_t(3), ' ');
    std::string out;
    // 12 bytes of file header and 8 before each chunk. A JSON of 100 bytes and a buffer of 40 make
    // 168, the total written below as the file's length.
    out.reserve(12 + 8 + json.size() + 8 + bin.size());
    out.append("glTF");
    appendUint32(out, 2);
    appendUint32(out, uint32_t(12 + 8 + json.size() + 8 + bin.size()));
    // A chunk's length counts its padding, so it is taken after the JSON has been resized.
    appendUint32(out, uint32_t(json.size()));
    out.append("JSON");
    out.append(json);
    appendUint32(out, uint32_t(bin.size()));
    out.append("BIN", 4); // with its NUL
    out.append(bin);
    return out;
}

std::string GltfWriter::gltf(const std::string &binUri, std::string *binOut) const
{
    std::string bin;
    std::string json = document(bin, [&](const std::string &b) {
        const std::string length = "{\"byteLength\":" + std::to_string(b.size());
        // An empty binUri puts the bytes into the text itself; otherwise the JSON names the file.
        return binUri.empty() ? length + ",\"uri\":\"data:application/octet-stream;base64," + base64(b) + "\"}"
                              : length + ",\"uri\":" + quoted(binUri) + "}";
    });
    // The bytes are handed over in both cases; with a binUri the caller has to write them to that
    // file.
    if (binOut)
        *binOut = std::move(bin);
    return json;
}

std::string base64(const std::string &bytes)
{
    static const char *const kDigits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Each started group of three bytes takes four digits: 4 bytes give 8.
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (size_t i = 0; i < bytes.size(); i += 3) {
        // The cast to uint8_t keeps bytes from 128 up from turning negative and spoiling the other
        // bits of the triple.
        const uint32_t b0 = uint8_t(bytes[i]);
        const uint32_t b1 = i + 1 < bytes.size() ? uint8_t(bytes[i + 1]) : 0;
        const uint32_t b2 = i + 2 < bytes.size() ? uint8_t(bytes[i + 2]) : 0;
        const uint32_t triple = (b0 << 16) | (b1 << 8) | b2;
        out.push_back(kDigits[(triple >> 18) & 63]);
        out.push_back(kDigits[(triple >> 12) & 63]);
        // Missing bytes count as zero and their digits become =, so the single byte M gives TQ==.
        out.push_back(i + 1 < bytes.size() ? kDigits[(triple >> 6) & 63] : '=');
        out.push_back(i + 2 < bytes.size() ? kDigits[triple & 63] : '=');
    }
    return out;
}

} // namespace scenegen
