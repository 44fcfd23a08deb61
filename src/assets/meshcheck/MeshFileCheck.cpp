#include "assets/meshcheck/MeshFileCheck.h"

#include "assets/XmlFile.h"
#include "assets/meshcheck/Ac3d.h"
#include "assets/meshcheck/Blitz3d.h"
#include "assets/meshcheck/ByteScan.h"
#include "assets/meshcheck/Fbx.h"
#include "assets/meshcheck/Gltf.h"
#include "assets/meshcheck/Nesting.h"
#include "assets/meshcheck/NodeGraph.h"
#include "assets/meshcheck/Ply.h"
#include "assets/meshcheck/Smd.h"
#include "assets/meshcheck/ThreeDs.h"
#include "assets/meshcheck/XmlModel.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

using namespace meshcheck;

namespace {

// Whether the deepest nesting of a model file stays within the limit: XML elements for a file that
// starts with '<', AC3D's objects, SMD's bones, 3DS keyframer nodes, B3D's nodes, braces for other text, FBX's node
// records for a binary FBX file. Other binary formats nest by their own rules and are left to the import. `bytes` maps
// the whole file, read by the pages it touches, never copied (a model can be a gigabyte).
bool nestsWithinLimit(QFile &file, const char *bytes, std::size_t size)
{
    const std::size_t first = firstSignificantByte(bytes, size);
    if (first < size && bytes[first] == '<')
        return file.seek(0) && xmlNestsWithin(&file, kMaxModelNesting);
    if (isBinaryFbx(bytes, size))
        return fbxBinaryNestsWithin(bytes, size);
    if (size >= 6 && std::uint8_t(bytes[0]) == 0x4D && std::uint8_t(bytes[1]) == 0x4D)
        return threeDsNestsWithin(bytes, size);
    if (size >= 12 && std::memcmp(bytes, "BB3D", 4) == 0)
        return blitz3dNestsWithin(bytes, size);
    if (std::memchr(bytes, 0, std::min<std::size_t>(size, 64 * 1024)))
        return true; // some other binary format
    if (size >= 4 && std::memcmp(bytes, "AC3D", 4) == 0)
        return ac3dNestsWithin(bytes, size);
    if (size - first >= 7 && std::memcmp(bytes + first, "version", 7) == 0)
        return smdNestsWithin(bytes, size);
    return bracesNestWithin(bytes, size);
}

} // namespace

std::string meshFileProblem(const char *path)
{
    const QString name = QFile::decodeName(path);
    const QFileInfo info(name);
    if (info.exists() && !info.isFile())
        return "not a regular file: " + std::string(path);
    QFile file(name);
    if (!info.exists() || !file.open(QIODevice::ReadOnly))
        return {}; // the import gives its own message for a file it cannot open
    const QByteArray head = file.read(kMaxPlyHeader);
    std::uint64_t minimum = 0;
    qint64 headerEnd = 0;
    if (!plyBodyMinimum(head, &minimum, &headerEnd)) {
        const auto *bytes = info.size() > 0 ? reinterpret_cast<const char *>(file.map(0, info.size())) : nullptr;
        if (bytes && !nestsWithinLimit(file, bytes, std::size_t(info.size())))
            return "the model nests deeper than " + std::to_string(kMaxModelNesting) + " levels: " + std::string(path);
        const std::size_t size = std::size_t(info.size());
        const std::size_t first = bytes ? firstSignificantByte(bytes, size) : 0;
        NodeGraph graph;
        if (const QByteArray json = bytes ? gltfJson(bytes, size) : QByteArray(); !json.isEmpty())
            graph = gltfNodeGraph(QJsonDocument::fromJson(json).object());
        else if (first < size && bytes[first] == '<' && file.seek(0))
            graph = xmlNodeGraph(&file);
        else if (bytes && isBinaryFbx(bytes, size))
            graph = fbxBinaryNodeGraph(bytes, size);
        else if (bytes && isFbxText(name, head))
            graph = fbxTextNodeGraph(bytes, size);
        if (const std::string problem = nodeGraphProblem(graph); !problem.empty())
            return problem + ": " + std::string(path);
        return {};
    }
    // The last value of an ASCII body may end the file without its separator.
    const std::uint64_t body = std::uint64_t(info.size() - headerEnd) + 1;
    if (minimum > body)
        return "the PLY header declares more elements than the file's " + std::to_string(info.size())
            + " bytes can hold: " + std::string(path);
    return {};
}
