/*
 * Lays equally sized pictures out in a grid, left to right and then down, with a strip of bitmap
 * lettering above each. Placement is one chain: the tile width gives the glyph scale, the scale
 * gives the strip height, and the strip's rectangle gives the picture's. compose sizes the sheet
 * from the same rectangles it later draws into, so a change of spacing carries through to both.
 */
#include "ContactSheet.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace {

struct Glyph {
    char letter;
    std::array<std::uint8_t, ContactSheet::kGlyphHeight>
        rows; // top row first, bit 4 the left column; rows 7 and 8 below the baseline
};

// clang-format off
constexpr Glyph kGlyphs[] = {
    {'a', {0b00000, 0b00000, 0b01110, 0b00001, 0b01111, 0b10001, 0b01111, 0b00000, 0b00000}},
    {'b', {0b10000, 0b10000, 0b11110, 0b10001, 0b10001, 0b10001, 0b11110, 0b00000, 0b00000}},
    {'c', {0b00000, 0b00000, 0b01110, 0b10000, 0b10000, 0b10000, 0b01110, 0b00000, 0b00000}},
    {'d', {0b00001, 0b00001, 0b01111, 0b10001, 0b10001, 0b10001, 0b01111, 0b00000, 0b00000}},
    {'e', {0b00000, 0b00000, 0b01110, 0b10001, 0b11111, 0b10000, 0b01110, 0b00000, 0b00000}},
    {'f', {0b00110, 0b01000, 0b01000, 0b11100, 0b01000, 0b01000, 0b01000, 0b00000, 0b00000}},
    {'g', {0b00000, 0b00000, 0b01111, 0b10001, 0b10001, 0b10001, 0b01111, 0b00001, 0b01110}},
    {'h', {0b10000, 0b10000, 0b11110, 0b10001, 0b10001, 0b10001, 0b10001, 0b00000, 0b00000}},
    {'i', {0b00100, 0b00000, 0b01100, 0b00100, 0b00100, 0b00100, 0b01110, 0b00000, 0b00000}},
    {'j', {0b00010, 0b00000, 0b00110, 0b00010, 0b00010, 0b00010, 0b00010, 0b10010, 0b01100}},
    {'k', {0b10000, 0b10000, 0b10010, 0b10100, 0b11000, 0b10100, 0b10010, 0b00000, 0b00000}},
    {'l', {0b01100, 0b00100, 0b00100, 0b00100, 0b00100, 0b00100, 0b01110, 0b00000, 0b00000}},
    {'m', {0b00000, 0b00000, 0b11010, 0b10101, 0b10101, 0b10101, 0b10101, 0b00000, 0b00000}},
    {'n', {0b00000, 0b00000, 0b11110, 0b10001, 0b10001, 0b10001, 0b10001, 0b00000, 0b00000}},
    {'o', {0b00000, 0b00000, 0b01110, 0b10001, 0b10001, 0b10001, 0b01110, 0b00000, 0b00000}},
    {'p', {0b00000, 0b00000, 0b11110, 0b10001, 0b10001, 0b10001, 0b11110, 0b10000, 0b10000}},
    {'q', {0b00000, 0b00000, 0b01111, 0b10001, 0b10001, 0b10001, 0b01111, 0b00001, 0b00001}},
    {'r', {0b00000, 0b00000, 0b10110, 0b11001, 0b10000, 0b10000, 0b10000, 0b00000, 0b00000}},
    {'s', {0b00000, 0b00000, 0b01111, 0b10000, 0b01110, 0b00001, 0b11110, 0b00000, 0b00000}},
    {'t', {0b01000, 0b01000, 0b11100, 0b01000, 0b01000, 0b01001, 0b00110, 0b00000, 0b00000}},
    {'u', {0b00000, 0b00000, 0b10001, 0b10001, 0b10001, 0b10011, 0b01101, 0b00000, 0b00000}},
    {'v', {0b00000, 0b00000, 0b10001, 0b10001, 0b10001, 0b01010, 0b00100, 0b00000, 0b00000}},
    {'w', {0b00000, 0b00000, 0b10001, 0b10001, 0b10101, 0b10101, 0b01010, 0b00000, 0b00000}},
    {'x', {0b00000, 0b00000, 0b10001, 0b01010, 0b00100, 0b01010, 0b10001, 0b00000, 0b00000}},
    {'y', {0b00000, 0b00000, 0b10001, 0b10001, 0b10001, 0b10001, 0b01111, 0b00001, 0b01110}},
    {'z', {0b00000, 0b00000, 0b11111, 0b00010, 0b00100, 0b01000, 0b11111, 0b00000, 0b00000}},
    {'-', {0b00000, 0b00000, 0b00000, 0b11111, 0b00000, 0b00000, 0b00000, 0b00000, 0b00000}},
};
// clang-format on

const Glyph *findGlyph(QChar c)
{
    for (const Glyph &g : kGlyphs)
        if (c == QLatin1Char(g.letter))
            return &g;
    return nullptr;
}

// Nine glyph rows plus three spare ones: drawLabel starts one glyph pixel down, which leaves two
// below. At scale 2 the strip is 24 pixels high.
int labelHeight(int scale) { return (ContactSheet::kGlyphHeight + 3) * scale; }

// Left to right from `origin`, one column of space between letters, cut at the edge of `strip`;
// characters without a glyph leave a blank.
void drawLabel(QImage &sheet, const QString &text, const QRect &strip, int scale)
{
    const QPoint origin = strip.topLeft() + QPoint(scale, scale);
    for (int i = 0; i < text.size(); ++i) {
        const Glyph *g = findGlyph(text[i]);
        if (!g)
            continue;
        // The position follows from the index, so a skipped character still takes up its cell. At
        // scale 2 each cell is 12 pixels wide.
        const int left = origin.x() + i * (ContactSheet::kGlyphWidth + 1) * scale;
        for (int row = 0; row < ContactSheet::kGlyphHeight; ++row)
            for (int column = 0; column < ContactSheet::kGlyphWidth; ++column)
                if (g->rows[std::size_t(row)] & (1u << (ContactSheet::kGlyphWidth - 1 - column)))
                    for (int dy = 0; dy < scale; ++dy)
                        for (int dx = 0; dx < scale; ++dx) {
                            const int x = left + column * scale + dx, y = origin.y() + row * scale + dy;
                            // A long label is cut pixel by pixel, even inside a letter, so it does
                            // not run into the neighbouring tile.
                            if (strip.contains(x, y))
                                sheet.setPixel(x, y, ContactSheet::kInk);
                        }
    }
}

} // namespace

// Integer division: a tile 800 wide gives 5, one under 320 gives 1, and from 1280 up it stays at
// 8.
int ContactSheet::glyphScale(QSize tile) { return std::clamp(tile.width() / 160, 1, 8); }

QRect ContactSheet::labelRect(int index, QSize tile, int columns)
{
    const int scale = glyphScale(tile);
    const int x = kGap + (index % columns) * (tile.width() + kGap);
    // For index 4 in 3 columns with 320 by 200 tiles, the scale is 2 and the strip 24 high, so x
    // is 2 + 322 = 324 and y is 2 + 226 = 228.
    const int y = kGap + (index / columns) * (labelHeight(scale) + tile.height() + kGap);
    return {x, y, tile.width(), labelHeight(scale)};
}

QRect ContactSheet::tileRect(int index, QSize tile, int columns)
{
    const QRect label = labelRect(index, tile, columns);
    // QRect::bottom() is the last row inside the rectangle, hence the + 1: a strip at 228, 24
    // high, ends at 251 and its picture starts at 252.
    return {label.left(), label.bottom() + 1, tile.width(), tile.height()};
}

QImage ContactSheet::compose(const std::vector<std::pair<QString, QImage>> &tiles, int columns)
{
    if (tiles.empty() || columns < 1)
        return {};
    const QSize tile = tiles.front().second.size();
    const int count = int(tiles.size());
    // Rounds up: 7 tiles in 3 columns give (7 + 2) / 3 = 3 rows.
    const int rows = (count + columns - 1) / columns;
    // With fewer tiles than columns the sheet is only as wide as the tiles need.
    const int right = tileRect(std::min(columns, count) - 1, tile, columns).right();
    const int bottom = tileRect((rows - 1) * columns, tile, columns).bottom();
    QImage sheet(right + 1 + kGap, bottom + 1 + kGap, QImage::Format_RGB888);
    sheet.fill(QColor::fromRgb(kBackground));
    const int scale = glyphScale(tile);
    for (int i = 0; i < count; ++i) {
        const QImage picture = tiles[std::size_t(i)].second.convertToFormat(QImage::Format_RGB888);
        // One picture of another size gives up the whole sheet for a null image, since the row
        // copies below rely on the first picture's width and height.
        if (picture.size() != tile)
            return {};
        const QRect place = tileRect(i, tile, columns);
        // Copied row by row because QImage pads scan lines to a multiple of four bytes, so the two
        // images can differ in stride; an RGB888 pixel takes 3 bytes.
        for (int y = 0; y < tile.height(); ++y)
            std::memcpy(sheet.scanLine(place.top() + y) + place.left() * 3, picture.constScanLine(y),
                        std::size_t(tile.width()) * 3);
        drawLabel(sheet, tiles[std::size_t(i)].first, labelRect(i, tile, columns),
                  scale);
    }
    return sheet;
}
