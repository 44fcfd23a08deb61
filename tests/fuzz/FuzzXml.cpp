// libFuzzer target: the XML reader of material and render object files on arbitrary bytes must never
// crash, overflow its stack or read out of bounds, whatever the nesting, entities or encoding.
#include "assets/XmlFile.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    QDomDocument document;
    if (!parseXml(bytes, document))
        return 0;
    // What the loaders read of an accepted document.
    for (const char *name : {"Name", "Type", "Albedo", "Vert", "aldeboColor", "roughness", "Mesh", "Material"})
        childText(document, name).toFloat();
    return 0;
}
