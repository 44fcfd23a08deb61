#include "assets/XmlFile.h"

#include <QDebug>
#include <QDomElement>
#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>

namespace {

// Element nesting of any real file: ours are two levels deep. The DOM parser recurses once per
// level and overflows the stack some ten thousand levels down, so deeper files are refused
// after a streaming pass that keeps no stack of its own.
constexpr int kMaxXmlDepth = 64;

// The streaming pass: false as soon as an element lies deeper than `maxDepth`; `wellFormed` says
// whether it could follow the text to its end.
bool nestsWithin(QXmlStreamReader &reader, int maxDepth, bool &wellFormed)
{
    int depth = 0;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartElement && ++depth > maxDepth)
            return false;
        if (token == QXmlStreamReader::EndElement)
            --depth;
    }
    wellFormed = !reader.hasError();
    return true;
}

} // namespace

bool xmlNestsWithin(QIODevice *device, int maxDepth)
{
    QXmlStreamReader reader(device);
    bool wellFormed = false;
    return nestsWithin(reader, maxDepth, wellFormed);
}

bool parseXml(const QByteArray &bytes, QDomDocument &document)
{
    // A text the streaming reader cannot follow to its end (bad encoding, say) is never handed to
    // the DOM parser, whose own reading of it might recurse past the limit unseen.
    QXmlStreamReader reader(bytes);
    bool wellFormed = false;
    return nestsWithin(reader, kMaxXmlDepth, wellFormed) && wellFormed && document.setContent(bytes);
}

bool readXmlFile(const char *path, const char *openFailure, QDomDocument &document)
{
    QFile file(QFile::decodeName(path));
    // Only a regular file: opening a FIFO blocks until a writer comes, a device never ends.
    if (!QFileInfo(file).isFile() || !file.open(QIODevice::ReadOnly)) {
        qDebug() << openFailure << path;
        return false;
    }
    const QByteArray bytes = file.readAll();
    file.close();
    if (!parseXml(bytes, document)) {
        qDebug() << "Failed to set xml content: " << path;
        return false;
    }
    return true;
}

QString childText(const QDomDocument &document, const char *name)
{
    return document.documentElement().firstChildElement(QString::fromLatin1(name)).text();
}
