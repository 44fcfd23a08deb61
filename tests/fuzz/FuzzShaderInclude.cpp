// libFuzzer target: the shader include expander on an arbitrary top-level source, beside include files
// that nest, cycle, double at every level, and a FIFO. It must never crash, hang or block, never
// return more than its size limit, and either fail (null) or return a NUL-terminated text whose
// line map names only files it read; the map tells any log.
#include "gpu/ShaderSource.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>

#include <sys/stat.h>

namespace {

std::unique_ptr<QTemporaryDir> includes;

void write(const QString &name, const std::string &text)
{
    QFile file(includes->filePath(name));
    QDir().mkpath(QFileInfo(file).absolutePath());
    if (file.open(QIODevice::WriteOnly))
        file.write(text.data(), qint64(text.size()));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    includes = std::make_unique<QTemporaryDir>();
    write("a.glsl", "float a;\n");
    write("twice.glsl", "#include \"a.glsl\"\n#include \"a.glsl\"\n");
    write("self.glsl", "#include \"self.glsl\"\n");
    write("sub/up.glsl", "#include \"../a.glsl\" // up\n");
    write("sub/cycle.glsl", "#include \"../cycle.glsl\"\n");
    write("cycle.glsl", "#include \"sub/cycle.glsl\"\n");
    for (int i = 0; i < 40; ++i)
        write(QString("chain%1").arg(i), "#include \"chain" + std::to_string(i + 1) + "\"\n");
    write("chain40", "end\n");
    for (int i = 0; i < 24; ++i) {
        const std::string next = "#include \"d" + std::to_string(i + 1) + "\"\n";
        write(QString("d%1").arg(i), next + next);
    }
    write("d24", "");
    ::mkfifo(QFile::encodeName(includes->filePath("fifo")).constData(), 0600);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    std::istringstream stream(std::string(reinterpret_cast<const char *>(data), size));
    const std::string top = QFile::encodeName(includes->filePath("top.glsl")).toStdString();
    SourceMap map;
    const SourceText text = loadShaderSource(top.c_str(), stream, &map);
    if (text && std::strlen(text.get()) > shader_limits::kMaxSourceBytes)
        std::abort();
    for (const SourceMap::Run &run : map.runs) {
        if (run.file < 0 || std::size_t(run.file) >= map.files.size())
            std::abort();
    }
    // The same bytes as a compiler's log.
    map.nameLines(std::string_view(reinterpret_cast<const char *>(data), size));
    return 0;
}
