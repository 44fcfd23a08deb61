// --model through the tools: a user's model read back from the frame's targets, and every model that
// cannot be used refused before any drawing, in one line with its exit code.
#include "ModelFiles.h"
#include "ToolRun.h"

#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using namespace vantorel::test;
using scenegen::GltfImageStorage;
using scenegen::GltfMaterial;
using scenegen::GltfNode;
using scenegen::GltfWriter;

// A square whose material has `packed` as its metallic-roughness texture, and `baseColor` from
// `imageUri` when given.
std::string squareModel(QColor packed, const std::string &imageUri = {})
{
    GltfWriter writer;
    GltfMaterial m;
    m.metallicRoughnessTexture = {writer.addImage({pngBytes(solidImage(4, 4, packed)), "image/png",
                                                   GltfImageStorage::BufferView, {}}),
                                  1.0f};
    if (!imageUri.empty())
        m.baseColorTexture = {writer.addImage({{}, "image/png", GltfImageStorage::File, imageUri}), 1.0f};
    GltfNode node;
    node.name = "square";
    node.mesh = writer.addMesh("square", {{facingSquare(), writer.addMaterial(m), false}});
    writer.roots.push_back(writer.addNode(node));
    return writer.glb();
}

// The packed texture's blue and green, different on purpose, come back as the metallic and the
// roughness views at the middle of the model framed by --camera model.
TEST(ModelTool, PackedMetallicRoughnessReadsBackThroughTheViews)
{
    QTemporaryDir dir;
    const QString model = dir.filePath("packed.glb");
    writeFile(model, squareModel(QColor(0, 90, 220)));
    for (const auto &[view, expected] : {std::pair{"metallic", 220}, std::pair{"roughness", 90}}) {
        SCOPED_TRACE(view);
        const QString out = dir.filePath(QString(view) + ".png");
        const ToolRun run = runTool("vantorel-render", {"--model", model, "--camera", "model", "--size", "160x120",
                                                        "--view", view, "--out", out});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const QImage image(out);
        EXPECT_NEAR(qGray(image.pixel(80, 60)), expected, 1);
    }
}

// Exit code 2 for a usage error, 1 for a model that cannot be used: one line naming the file and why.
TEST(ModelTool, ModelsThatCannotBeUsedAreOneLineBeforeAnyDrawing)
{
    QTemporaryDir dir;
    const QString missingTexture = dir.filePath("missing-texture.glb");
    writeFile(missingTexture, squareModel(QColor(0, 90, 220), "gone.png"));
    writeFile(dir.filePath("camera.dae"), cameraOnlyCollada());
    ASSERT_EQ(mkfifo(dir.filePath("fifo.glb").toLocal8Bit().constData(), 0600), 0);
    const QString out = dir.filePath("x.png");
    struct Case {
        const char *tool;
        QStringList args;
        int exitCode;
        QString line;
    };
    const Case cases[] = {
        {"vantorel-render", {"--model", "", "--out", out}, 2, "vantorel-render: --model needs a file name (see --help)"},
        {"vantorel-render", {"--camera", "model", "--out", out}, 2,
         "vantorel-render: --camera model needs --model FILE (see --help)"},
        {"vantorel-render", {"--model", dir.filePath("none.glb"), "--out", out}, 1,
         "vantorel-render: cannot load model " + dir.filePath("none.glb") + ": no such file"},
        {"vantorel-render", {"--model", dir.path(), "--out", out}, 1,
         "vantorel-render: cannot load model " + dir.path() + ": it is a folder"},
        {"vantorel-render", {"--model", dir.filePath("fifo.glb"), "--out", out}, 1,
         "vantorel-render: cannot load model " + dir.filePath("fifo.glb") + ": not a regular file: "
             + dir.filePath("fifo.glb")},
        {"vantorel-render", {"--model", missingTexture, "--out", out}, 1,
         "vantorel-render: cannot load model " + missingTexture + ": texture " + dir.filePath("gone.png")
             + ": no such file"},
        {"vantorel-bench", {"--model", dir.filePath("camera.dae")}, 1,
         "vantorel-bench: cannot load model " + dir.filePath("camera.dae")
             + ": assimp found no geometry in it (a file of cameras, lights, bones or animation alone, or one its "
               "reader did not understand, is marked incomplete)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.tool) + " " + c.args.join(' ').toStdString());
        const ToolRun run = runTool(c.tool, c.args);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
        const std::vector<std::string> lines = run.ownErrors(c.tool);
        ASSERT_EQ(lines.size(), 1u) << run.err;
        EXPECT_EQ(lines[0], c.line.toStdString());
        EXPECT_EQ(run.out.find("setting up"), std::string::npos) << "drawn before the check: " << run.out;
    }
}

} // namespace
