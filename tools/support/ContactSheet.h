#pragma once

#include <QImage>
#include <QRect>
#include <QString>

#include <utility>
#include <vector>

// Pictures of one size side by side, each under its label in a small bitmap font of lower-case
// letters and '-' (no system font needed): vantorel-render's --view all.
class ContactSheet {
public:
    static constexpr int kGap = 2;
    static constexpr int kGlyphWidth = 5;
    static constexpr int kGlyphHeight = 9;
    static constexpr QRgb kBackground = 0xff202020;
    static constexpr QRgb kInk = 0xffffffff;

    // `columns` tiles a row, in the order given; every picture the size of the first. Grey and
    // 16-bit pictures are shown as 8-bit RGB.
    static QImage compose(const std::vector<std::pair<QString, QImage>> &tiles, int columns);

    // Where tile `index` lies on the sheet, and where its label strip above it.
    static QRect tileRect(int index, QSize tile, int columns);
    static QRect labelRect(int index, QSize tile, int columns);
    // Glyph pixels are squares of this side, so labels stay legible on large tiles.
    static int glyphScale(QSize tile);
};
