// libFuzzer target: the mesh loader's check of a model file (nesting, node graphs, PLY counts) reads
// untrusted bytes by hand; on any bytes it must never crash, loop or read out of bounds. The first
// byte picks the file's name (FBX text is also known by its name; the digits 0 to 8 in the order
// below), the rest is the file.
#include "assets/meshcheck/MeshFileCheck.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <cstddef>
#include <cstdint>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    static const char *const names[] = {"m.fbx", "m.gltf", "m.glb", "m.dae", "m.x3d",
                                        "m.smd", "m.3ds",  "m.ac",  "m.obj"};
    static const QString folder = QDir::tempPath() + "/mesh_check_fuzz." + QString::number(getpid());
    QDir().mkpath(folder);
    const QString path = folder + "/" + names[std::uint8_t(data[0] - '0') % (sizeof names / sizeof names[0])];
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    file.write(reinterpret_cast<const char *>(data + 1), qint64(size - 1));
    file.close();
    meshFileProblem(QFile::encodeName(path).constData());
    QFile::remove(path);
    return 0;
}
