// The --view all sheet: tiles copied as they are, in order, each under a label that shows its text.
#include "ContactSheet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Composes small sheets from images of known colour and reads pixels back at the places tileRect
// and labelRect give. The tests cover tile placement and pixel values across image formats, label
// ink, letter size by tile width, and the null image returned for tiles that cannot share a sheet.
// Labels are compared as strings of ink bits, so no expected glyph shapes are stored here.
QImage filled(QSize size, QImage::Format format, QRgb colour)
{
    QImage image(size, format);
    image.fill(QColor::fromRgb(colour));
    return image;
}

// The label strip's ink as a string of 0/1 per pixel, to compare labels with each other.
std::string ink(const QImage &sheet, const QRect &strip)
{
    std::string bits;
    for (int y = strip.top(); y <= strip.bottom(); ++y)
        for (int x = strip.left(); x <= strip.right(); ++x) {
            const QRgb p = sheet.pixel(x, y);
            // EXPECT rather than ASSERT, since a fatal assertion cannot be used in a function that
            // returns a value. It also rules out blended edge pixels, which the 0/1 string could
            // not express.
            EXPECT_TRUE(p == ContactSheet::kInk || p == ContactSheet::kBackground) << x << ", " << y;
            bits += p == ContactSheet::kInk ? '1' : '0';
        }
    return bits;
}

TEST(ContactSheet, TilesKeepTheirPixelsInOrder)
{
    // At 3 bytes a pixel, 41 pixels take 123 bytes, which QImage pads to 124 a row. A copy that
    // ignored the padding would shear the picture.
    const QSize tile(41, 23);
    QImage gradient(tile, QImage::Format_RGB888);
    // The largest values are 40 * 6 = 240 and 22 * 11 = 242, so no channel wraps and each pixel
    // has its own colour.
    for (int y = 0; y < tile.height(); ++y)
        for (int x = 0; x < tile.width(); ++x)
            gradient.setPixel(x, y, qRgb(x * 6, y * 11, 200));
    QImage deep(tile, QImage::Format_Grayscale16);
    deep.fill(0);
    // One white 16-bit pixel at x 5, y 3 on black; it must come out as 255, and its right
    // neighbour must stay 0.
    reinterpret_cast<std::uint16_t *>(deep.scanLine(3))[5] = 65535;
    const std::vector<std::pair<QString, QImage>> tiles = {
        {"gradient", gradient},
        {"grey", filled(tile, QImage::Format_Grayscale8, qRgb(77, 77, 77))},
        {"deep", deep},
        {"rgb", filled(tile, QImage::Format_RGB888, qRgb(1, 2, 3))},
        {"last", filled(tile, QImage::Format_RGB888, qRgb(250, 0, 9))},
    };
    const int columns = 2;
    const QImage sheet = ContactSheet::compose(tiles, columns);
    // Two full rows and one tile; a gap around and between them.
    const QRect lastTile = ContactSheet::tileRect(4, tile, columns);
    // QRect's right() and bottom() name the last pixel inside, hence the + 1 before the gap.
    EXPECT_EQ(sheet.width(), ContactSheet::tileRect(1, tile, columns).right() + 1 + ContactSheet::kGap);
    EXPECT_EQ(sheet.height(), lastTile.bottom() + 1 + ContactSheet::kGap);
    EXPECT_EQ(ContactSheet::tileRect(1, tile, columns).left(), 2 * ContactSheet::kGap + tile.width());
    EXPECT_GT(ContactSheet::tileRect(2, tile, columns).top(), ContactSheet::tileRect(0, tile, columns).bottom());

    const QImage gradientTile = sheet.copy(ContactSheet::tileRect(0, tile, columns));
    // QImage's comparison includes the format, so the sheet has to be RGB888 as well as hold the
    // same pixels.
    EXPECT_EQ(gradientTile, gradient);
    EXPECT_EQ(sheet.pixel(ContactSheet::tileRect(1, tile, columns).center()), qRgb(77, 77, 77));
    const QRect deepTile = ContactSheet::tileRect(2, tile, columns);
    EXPECT_EQ(sheet.pixel(deepTile.topLeft() + QPoint(5, 3)), qRgb(255, 255, 255));
    EXPECT_EQ(sheet.pixel(deepTile.topLeft() + QPoint(6, 3)), qRgb(0, 0, 0));
    EXPECT_EQ(sheet.pixel(ContactSheet::tileRect(3, tile, columns).bottomRight()), qRgb(1, 2, 3));
    EXPECT_EQ(sheet.pixel(lastTile.topLeft()), qRgb(250, 0, 9));
    // The cell beside the last tile stays background.
    EXPECT_EQ(sheet.pixel(lastTile.center() + QPoint(tile.width() + ContactSheet::kGap, 0)), ContactSheet::kBackground);
}

TEST(ContactSheet, LabelsShowTheirText)
{
    const QSize tile(60, 10);
    const QImage black = filled(tile, QImage::Format_RGB888, qRgb(0, 0, 0));
    // The long label first: one longer than its tile must stop at the tile's edge.
    const QStringList labels = {"diffuse-light", "ab", "ba", "-", "?"};
    std::vector<std::pair<QString, QImage>> tiles;
    for (const QString &label : labels)
        tiles.emplace_back(label, black);
    const QImage sheet = ContactSheet::compose(tiles, 5);
    std::vector<std::string> strips;
    for (int i = 0; i < labels.size(); ++i)
        strips.push_back(ink(sheet, ContactSheet::labelRect(i, tile, 5)));
    const auto inked = [](const std::string &bits) { return std::count(bits.begin(), bits.end(), '1'); };
    EXPECT_GT(inked(strips[1]), 10);
    // "ab" and "ba" must use equal ink yet give different strips, which shows that letters are
    // drawn in the order of the text and not merely drawn.
    EXPECT_EQ(inked(strips[1]), inked(strips[2])) << "the same letters";
    EXPECT_NE(strips[1], strips[2]) << "in another order";
    EXPECT_EQ(inked(strips[3]), 5) << "'-' is one row of five pixels";
    EXPECT_EQ(inked(strips[4]), 0) << "no glyph, no ink";
    EXPECT_GT(inked(strips[0]), inked(strips[1]));
    const QRect first = ContactSheet::labelRect(0, tile, 5);
    // The gap just right of the first label is where an overlong text would spill; all of its
    // pixels must be background.
    EXPECT_EQ(ink(sheet, QRect(first.right() + 1, first.top(), ContactSheet::kGap, first.height())),
              std::string(std::size_t(ContactSheet::kGap * first.height()), '0'));
}

TEST(ContactSheet, LargeTilesGetLargerLetters)
{
    struct Case {
        int width, scale;
    };
    // The widths 1280 and 8000 both expect 8, so the scale stops growing there, and a narrow tile
    // still gets 1.
    for (const Case c : {Case{100, 1}, Case{320, 2}, Case{1280, 8}, Case{8000, 8}}) {
        SCOPED_TRACE(c.width);
        EXPECT_EQ(ContactSheet::glyphScale(QSize(c.width, 10)), c.scale);
        const QImage one = filled(QSize(c.width, 4), QImage::Format_RGB888, qRgb(0, 0, 0));
        const QImage sheet = ContactSheet::compose({{"-", one}}, 1);
        const std::string bits = ink(sheet, ContactSheet::labelRect(0, one.size(), 1));
        // Each glyph pixel becomes a square of scale by scale: the five pixels of '-' give 5 * 2 *
        // 2 = 20 at scale 2 and 320 at scale 8.
        EXPECT_EQ(std::count(bits.begin(), bits.end(), '1'), 5 * c.scale * c.scale);
    }
}

TEST(ContactSheet, RefusesTilesOfAnotherSize)
{
    // One row of difference in height is enough to be refused.
    const QImage a = filled(QSize(8, 8), QImage::Format_RGB888, 0), b = filled(QSize(8, 9), QImage::Format_RGB888, 0);
    EXPECT_TRUE(ContactSheet::compose({{"a", a}, {"b", b}}, 2).isNull());
    EXPECT_TRUE(ContactSheet::compose({}, 2).isNull());
    // The same call with equal sizes succeeds, so the refusal above comes from the size and not
    // from the labels or the column count.
    EXPECT_FALSE(ContactSheet::compose({{"a", a}, {"b", a}}, 2).isNull());
}

} // namespace
