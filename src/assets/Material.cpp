/*
 * Loads a material from an XML file and puts it in use for drawing. load fills in either three
 * texture maps or a constant colour, roughness and metallic value, and builds the shader from the
 * two source files the XML names; bind then makes that program current with its inputs. The
 * `textured` flag set by load decides which set of inputs is used from then on. bind dereferences
 * the shader, so it needs a load that returned true first.
 */
#include "assets/Material.h"

#include "assets/TextureCache.h"
#include "assets/XmlFile.h"
#include "gpu/Shader.h"
#include "gpu/Texture.h"
#include "gpu/TextureInputs.h"

#include <glad/gl.h>

#include <QDebug>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>

#include <cmath>

namespace {

// Maps are 2D textures mipmapped from their files; only the albedo holds sRGB colour.
Texture *mapTexture(const QByteArray &path, bool srgb)
{
    return TextureCache::get(path.constData(), srgb, GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, Material::kMapAnisotropy, false,
                             texcontainer::TARGET_2D);
}

// A finite number, else 0: "nan" and "inf" convert, but are no value a material can have.
float parseNumber(const QString &text)
{
    bool ok = false;
    const float value = text.toFloat(&ok);
    return ok && std::isfinite(value) ? value : 0.0f;
}

} // namespace

Material::Material() = default;
Material::~Material() = default;

// Takes three finite numbers split by spaces, commas or both: "1, 0.5 0" gives 1, 0.5 and 0.
// `color` is written only once all three have parsed, so a caller that ignores the result, as load
// does, keeps the colour it had.
bool parseColor(const QString &text, std::array<float, 3> &color)
{
    static const QRegularExpression separators(QStringLiteral("[\\s,]+"));
    const QStringList parts = text.split(separators, Qt::SkipEmptyParts);
    if (parts.size() != 3)
        return false;
    std::array<float, 3> parsed{};
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        parsed[std::size_t(i)] = parts[i].toFloat(&ok);
        if (!ok || !std::isfinite(parsed[std::size_t(i)]))
            return false;
    }
    color = parsed;
    return true;
}

bool Material::load(const char *path)
{
    QDomDocument document;
    if (!readXmlFile(path, "Failed to open material file: ", document))
        return false;

    name = childText(document, "Name").toStdString();
    const QString type = childText(document, "Type");
    const QByteArray albedo = QFile::encodeName(childText(document, "Albedo"));
    const QByteArray normal = QFile::encodeName(childText(document, "Normal"));
    const QByteArray composite = QFile::encodeName(childText(document, "Composite"));
    const QByteArray vert = QFile::encodeName(childText(document, "Vert"));
    const QByteArray frag = QFile::encodeName(childText(document, "Frag"));

    // Any other type text, empty included, makes a material of constants.
    if (type == QLatin1String("Deferred_Textured")) {
        if (albedo.isEmpty() || normal.isEmpty() || composite.isEmpty() || vert.isEmpty() || frag.isEmpty()) {
            qDebug() << "Invalid material: " << path;
            return false;
        }
        // Pairs each member with its path so that one loop can fill them; comparing the slot's
        // address picks out the albedo map as the sRGB one.
        const std::pair<Texture **, const QByteArray *> maps[] = {
            {&albedoMap, &albedo}, {&normalMap, &normal}, {&compositeMap, &composite}};
        for (const auto &[slot, mapPath] : maps) {
            *slot = mapTexture(*mapPath, slot == &albedoMap);
            if (!*slot) {
                qDebug() << "Material failed to load texture: " << mapPath->constData();
                return false;
            }
        }
        textured = true;
    } else {
        // The element keeps its historical spelling; the uniform is "albedoColor".
        parseColor(childText(document, "aldeboColor"), albedoColor);
        roughness = parseNumber(childText(document, "roughness"));
        metallic = parseNumber(childText(document, "metallic"));
        textured = false;
    }

    shader = std::make_unique<Shader>();
    if (!shader->create(vert.constData(), frag.constData())) {
        qDebug() << "Failed to create shader, material file: " << path;
        return false;
    }
    // Uniforms are set on the program in use, so it is current around the call; 0 afterwards
    // leaves none bound.
    glUseProgram(shader->program);
    setUniforms();
    glUseProgram(0);

    this->path = path;
    return true;
}

void Material::bind()
{
    glUseProgram(shader->program);
    setUniforms();
    if (!textured)
        return;
    bindTextureInputs(textureInputs());
}

std::array<TextureInput, 3> Material::textureInputs() const
{
    // One list serves both the unit assignment and the binding, so the two agree on names and
    // order.
    return {{{"albedoMap", albedoMap}, {"normalMap", normalMap}, {"compositeMap", compositeMap}}};
}

// The caller must have made the shader's program current, as load and bind do.
void Material::setUniforms()
{
    if (textured) {
        assignTextureUnits(*shader, textureInputs());
    } else {
        shader->setVec3("albedoColor", albedoColor.data());
        shader->setFloat("roughness", roughness);
        shader->setFloat("metallic", metallic);
    }
}
