#pragma once

#include <QByteArray>
#include <QDomDocument>
#include <QIODevice>
#include <QString>

// Whether no element of the text the device reads lies more than `maxDepth` levels deep, as far as
// a streaming pass (which keeps no stack of its own, nor the text) can follow it.
bool xmlNestsWithin(QIODevice *device, int maxDepth);

// Parses a whole document; false when it is not well-formed or nests elements deeper than any
// real file does.
bool parseXml(const QByteArray &bytes, QDomDocument &document);

// Reads the XML file at `path` whole (a regular file only). On failure logs `openFailure` followed by the path when the
// file cannot be opened, or "Failed to set xml content: " and the path when it is not well-formed,
// and returns false.
bool readXmlFile(const char *path, const char *openFailure, QDomDocument &document);

// Text of the root's first direct child element named `name`, exactly as written (no trimming);
// empty when there is none.
QString childText(const QDomDocument &document, const char *name);
