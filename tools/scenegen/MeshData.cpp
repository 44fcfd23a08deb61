#include "MeshData.h"

#include <charconv>

namespace scenegen {

void MeshData::append(const MeshData &other)
{
    const uint32_t base = uint32_t(vertices.size());
    vertices.insert(vertices.end(), other.vertices.begin(), other.vertices.end());
    for (const auto &t : other.triangles)
        triangles.push_back({t[0] + base, t[1] + base, t[2] + base});
}

namespace {

void appendFixed(std::string &out, float value)
{
    if (value == 0.0f)
        value = 0.0f; // no "-0.000000"
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 6);
    std::string_view text(buf, size_t(r.ptr - buf));
    if (text == "-0.000000")
        text = "0.000000";
    out.append(text);
}

void appendLine(std::string &out, const char *tag, std::initializer_list<float> values)
{
    out.append(tag);
    for (float v : values) {
        out.push_back(' ');
        appendFixed(out, v);
    }
    out.push_back('\n');
}

} // namespace

std::string toObj(const MeshData &mesh, const std::string &name)
{
    std::string out;
    out.reserve(mesh.vertices.size() * 100 + mesh.triangles.size() * 40);
    out.append("# Vantorel scene generator\no ").append(name).append("\n");
    for (const MeshVertex &v : mesh.vertices)
        appendLine(out, "v", {v.position.x, v.position.y, v.position.z});
    for (const MeshVertex &v : mesh.vertices)
        appendLine(out, "vt", {v.uv.x, 1.0f - v.uv.y});
    for (const MeshVertex &v : mesh.vertices)
        appendLine(out, "vn", {v.normal.x, v.normal.y, v.normal.z});
    for (const auto &t : mesh.triangles) {
        out.push_back('f');
        for (uint32_t i : t) {
            const std::string index = std::to_string(i + 1);
            out.append(" ").append(index).append("/").append(index).append("/").append(index);
        }
        out.push_back('\n');
    }
    return out;
}

} // namespace scenegen
