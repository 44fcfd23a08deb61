#include "assets/XmlFile.h"

#include <QDebug>
#include <QDomElement>
#include <QFile>

bool readXmlFile(const char *path, const char *openFailure, QDomDocument &document)
{
    QFile file(QFile::decodeName(path));
    if (!file.open(QIODevice::ReadOnly)) {
        qDebug() << openFailure << path;
        return false;
    }
    const bool parsed = document.setContent(&file);
    file.close();
    if (!parsed) {
        qDebug() << "Failed to set xml content: " << path;
        return false;
    }
    return true;
}

QString childText(const QDomDocument &document, const char *name)
{
    return document.documentElement().firstChildElement(QString::fromLatin1(name)).text();
}
