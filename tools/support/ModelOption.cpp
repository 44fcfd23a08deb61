/*
 * Declares the --model option, checks its name and loads the file. In the optional exit code,
 * empty means go on, whether or not a model was read.
 */
#include "ModelOption.h"

QCommandLineOption modelOption()
{
    return {"model",
            "A model file shown in place of the ray pistol, scaled to its size: glTF 2.0 (.gltf, .glb) with its "
            "metallic-roughness materials, or any other format assimp reads (its diffuse colour or texture).",
            "FILE"};
}

std::optional<int> checkModelOption(const ToolCommandLine &cli)
{
    // isSet is needed because value() is also empty when the option is absent, which is no error.
    if (cli.parser.isSet("model") && cli.parser.value("model").isEmpty())
        return cli.usage("--model needs a file name");
    return std::nullopt;
}

std::optional<int> readModelOption(const ToolCommandLine &cli, std::unique_ptr<ModelImport> &model)
{
    if (!cli.parser.isSet("model"))
        return std::nullopt;
    // Repeated here so a caller that skipped the check still gets the usage error.
    if (const std::optional<int> code = checkModelOption(cli))
        return code;
    const QString file = ToolCommandLine::absolutePath(cli.parser.value("model"));
    std::string problem;
    model = ModelImport::fromFile(file.toStdString(), problem);
    if (!model)
        return cli.fail(QString::fromStdString(problem));
    return std::nullopt;
}
