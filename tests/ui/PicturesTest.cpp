// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/Pictures.h"
#include "support/NamedRow.h"

#include <QByteArray>
#include <QColor>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QPoint>
#include <QSet>
#include <QString>
#include <QSvgRenderer>

#include <gtest/gtest.h>

#include <array>
#include <utility>
#include <vector>

namespace ledora::ui {
namespace {

// The colour that shows what a picture is: the cross of "Stop the Clock", the yellow plus, ...
enum class Hue { Red, Orange, Yellow, Green, Blue };

// hsvHue() gives degrees from 0 to 359, or -1 for a colour without hue. Red lies on both sides of
// 0, so 350 and 10 both match, while the test for h >= 0 keeps -1 out. The ranges don't overlap
// (45 is orange, 46 yellow), and hues in the gaps between them, such as 70, belong to none.
bool hasHue(const QColor &colour, Hue hue)
{
    const int h = colour.hsvHue();
    switch (hue) {
    case Hue::Red:
        return h >= 345 || (h >= 0 && h <= 15);
    case Hue::Orange:
        return h >= 20 && h <= 45;
    case Hue::Yellow:
        return h >= 46 && h <= 65;
    case Hue::Green:
        return h >= 80 && h <= 140;
    case Hue::Blue:
        return h >= 195 && h <= 235;
    }
    return false;
}

// Corners that the motif leaves free and that must stay transparent.
enum Corner { TopLeft = 1, TopRight = 2, BottomLeft = 4, BottomRight = 8 };
// Corner values are single bits, so a row can combine them in one int.
constexpr int allCorners = TopLeft | TopRight | BottomLeft | BottomRight;

// Lies outside the image list, where imageListPicture() gives a null icon, so iconOf() has to test
// for it before asking the list.
constexpr int windowIconRow = -1;

// One picture and what must be seen in it. The base class comes first in the initialiser, so each
// row starts with its name.
struct PictureRow : test::NamedRow
{
    int index; // image list index, or windowIconRow
    const char *file;
    Hue hue;
    QPoint hueAt; // a pixel of the 16-pixel picture in that colour
    QPoint lacksHueAt; // a pixel that is transparent or of another colour there
    // A mask of Corner bits. A corner left out is not checked at all; it need not be opaque.
    int transparentCorners;
};

QIcon iconOf(const PictureRow &row)
{
    return row.index == windowIconRow ? windowIcon() : imageListPicture(row.index);
}

// The result measures size times devicePixelRatio pixels: 16 at 2.0 gives an image of 32 by 32.
// The common format matters because QImage's == treats images of different formats as unequal.
QImage render(const QIcon &icon, int size, qreal devicePixelRatio = 1.0)
{
    return icon.pixmap(QSize(size, size), devicePixelRatio).toImage().convertToFormat(QImage::Format_ARGB32);
}

// Gives a share from 0 to 1. Pixels on a smoothed edge count from half opacity on, and the cast
// keeps the division from being done in integers.
double opaqueShare(const QImage &image)
{
    int opaque = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) >= 128)
                ++opaque;
    return static_cast<double>(opaque) / (image.width() * image.height());
}

// Only fully opaque pixels count; otherwise the half-transparent edge of a one-coloured shape
// would already add colours.
int opaqueColourCount(const QImage &image)
{
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) == 255)
                colours.insert(image.pixel(x, y));
    return static_cast<int>(colours.size());
}

bool pixelHasHue(const QImage &image, QPoint point, Hue hue)
{
    // fromRgba() keeps the alpha value, which the QColor constructor for a QRgb ignores; with that
    // one the alpha check below would always pass.
    const QColor colour = QColor::fromRgba(image.pixel(point));
    // The saturation limit, on a scale to 255, keeps out greys and pale tints, whose hue says
    // little about what the eye sees.
    return colour.alpha() == 255 && colour.hsvSaturation() >= 100 && hasHue(colour, hue);
}

int pixelsOfHue(const QImage &image, Hue hue)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (pixelHasHue(image, QPoint(x, y), hue))
                ++count;
    return count;
}

// Every TEST_P below runs once for each row of the table that follows them.
class PictureTest : public testing::TestWithParam<PictureRow>
{
};

TEST_P(PictureTest, ResourceIsLinkedIntoTheProgram)
{
    // Looked up separately because a QIcon made from a file name is not null even when that file
    // does not exist.
    EXPECT_TRUE(QFile::exists(QStringLiteral(":/pictures/") + QString::fromLatin1(GetParam().file)));
    EXPECT_FALSE(iconOf(GetParam()).isNull());
}

TEST_P(PictureTest, DrawsAVisibleMotifAtSmallAndDoubleSize)
{
    for (const int size : { 16, 32 }) {
        SCOPED_TRACE(size);
        const QImage image = render(iconOf(GetParam()), size);
        ASSERT_EQ(image.size(), QSize(size, size));
        const double share = opaqueShare(image);
        // At 16 pixels, 0.12 of 256 means at least 31 opaque pixels and 0.9 at most 230, so both a
        // nearly empty picture and a filled square fail.
        EXPECT_GE(share, 0.12);
        EXPECT_LE(share, 0.9);
        EXPECT_GE(opaqueColourCount(image), 2);
    }
}

TEST_P(PictureTest, LeavesFreeCornersTransparent)
{
    for (const int size : { 16, 32 }) {
        SCOPED_TRACE(size);
        const QImage image = render(iconOf(GetParam()), size);
        const int last = size - 1;
        const std::array<std::pair<Corner, QPoint>, 4> corners = { {
            { TopLeft, { 0, 0 } },
            { TopRight, { last, 0 } },
            { BottomLeft, { 0, last } },
            { BottomRight, { last, last } },
        } };
        for (const auto &[corner, point] : corners) {
            SCOPED_TRACE(corner);
            if (GetParam().transparentCorners & corner) {
                EXPECT_EQ(qAlpha(image.pixel(point)), 0);
            }
        }
    }
}

// The colour at two chosen pixels tells the picture from the others of its kind (the plus from the
// minus, the sheet with a plus from the one with a minus), so a picture in the wrong place shows.
TEST_P(PictureTest, ShowsItsMotifInItsColourAtSixteenPixels)
{
    const PictureRow &row = GetParam();
    const QImage image = render(iconOf(row), 16);
    // A few pixels of the hue must exist anywhere, then the two chosen points fix where it may and
    // may not be.
    EXPECT_GE(pixelsOfHue(image, row.hue), 4);
    EXPECT_TRUE(pixelHasHue(image, row.hueAt, row.hue));
    EXPECT_FALSE(pixelHasHue(image, row.lacksHueAt, row.hue));
}

// On a screen with twice the pixel density a 16-pixel tool button gets the picture drawn for 32
// pixels, not the 16-pixel one blown up.
TEST_P(PictureTest, IsDrawnForTheDevicePixelRatio)
{
    // Draws the same file directly at 32 pixels, as the reference for what the icon has to
    // deliver.
    QSvgRenderer renderer(QStringLiteral(":/pictures/") + QString::fromLatin1(GetParam().file));
    QImage drawn(32, 32, QImage::Format_ARGB32_Premultiplied);
    drawn.fill(Qt::transparent);
    QPainter painter(&drawn);
    renderer.render(&painter);
    // The painter must let go of the image before its pixels are read.
    painter.end();

    const QImage doubled = render(iconOf(GetParam()), 16, 2.0);
    ASSERT_EQ(doubled.size(), QSize(32, 32));
    // Converted to the format that render() returns, since a difference in format alone would make
    // the images unequal.
    EXPECT_EQ(doubled, drawn.convertToFormat(QImage::Format_ARGB32));
}

// The points are chosen against the likely mix-ups: the plus is yellow at (8, 4), where the minus
// must not be, and the sheet with a plus is red at (12, 9), where the one with a minus must not
// be. The two stopwatches share their points, so only the tests on the whole image list tell them
// apart. A picture added to the list is covered here only once it has a row, while the loops up to
// imageListCount include it by themselves.
INSTANTIATE_TEST_SUITE_P(Pictures, PictureTest,
    testing::Values(PictureRow { "StopwatchStopped", 0, "stopwatch-stopped.svg", Hue::Red, { 12, 12 }, { 8, 6 },
                        TopLeft | TopRight | BottomLeft },
        PictureRow { "PlusMinus", 1, "plus-minus.svg", Hue::Blue, { 8, 13 }, { 8, 10 }, allCorners },
        PictureRow { "StopwatchGreyed", 2, "stopwatch-greyed.svg", Hue::Red, { 12, 12 }, { 8, 6 },
            TopLeft | TopRight | BottomLeft },
        PictureRow { "CircularArrow", 3, "circular-arrow.svg", Hue::Blue, { 2, 9 }, { 8, 9 }, allCorners },
        PictureRow { "Plus", 4, "plus.svg", Hue::Yellow, { 8, 4 }, { 3, 3 }, allCorners },
        PictureRow { "Minus", 5, "minus.svg", Hue::Yellow, { 4, 8 }, { 8, 4 }, allCorners },
        PictureRow { "SheetPen", 6, "sheet-pen.svg", Hue::Orange, { 11, 8 }, { 5, 6 }, allCorners },
        PictureRow { "FolderArrow", 7, "folder-arrow.svg", Hue::Green, { 13, 11 }, { 5, 9 }, allCorners },
        PictureRow { "QuestionMark", 8, "question-mark.svg", Hue::Yellow, { 8, 13 }, { 7, 5 }, allCorners },
        PictureRow { "RedX", 9, "red-x.svg", Hue::Red, { 8, 8 }, { 8, 2 }, allCorners },
        PictureRow { "NoEntry", 10, "no-entry.svg", Hue::Red, { 8, 3 }, { 8, 8 }, allCorners },
        PictureRow { "SheetMinus", 11, "sheet-minus.svg", Hue::Red, { 12, 12 }, { 12, 9 }, allCorners },
        PictureRow { "SheetPlus", 12, "sheet-plus.svg", Hue::Red, { 12, 9 }, { 9, 9 }, allCorners },
        PictureRow { "WindowIcon", windowIconRow, "ledora.svg", Hue::Orange, { 1, 10 }, { 5, 12 },
            TopLeft | BottomLeft | BottomRight }),
    test::rowName);

TEST(ImageListPictures, AreAllDifferent)
{
    std::vector<QImage> images;
    for (int index = 0; index < imageListCount; ++index)
        images.push_back(render(imageListPicture(index), 16));
    // Starting b after a compares each pair once and no picture with itself.
    for (int a = 0; a < imageListCount; ++a)
        for (int b = a + 1; b < imageListCount; ++b)
            EXPECT_NE(images[static_cast<std::size_t>(a)], images[static_cast<std::size_t>(b)])
                << "pictures " << a << " and " << b;
}

// The tool buttons of Add Task and Delete Task show the sheets with a plus and a minus, not the
// plain yellow signs of their actions.
TEST(ImageListPictures, SheetsDifferFromThePlainSigns)
{
    EXPECT_NE(render(imageListPicture(12), 16), render(imageListPicture(4), 16));
    EXPECT_NE(render(imageListPicture(11), 16), render(imageListPicture(5), 16));
    EXPECT_NE(render(imageListPicture(12), 32), render(imageListPicture(4), 32));
    EXPECT_NE(render(imageListPicture(11), 32), render(imageListPicture(5), 32));
}

TEST(ImageListPictures, IndexOutsideTheListGivesNoPicture)
{
    EXPECT_TRUE(imageListPicture(-1).isNull());
    // Indexes start at 0, so the count itself is the first one past the end.
    EXPECT_TRUE(imageListPicture(imageListCount).isNull());
}

// The tool bar's pictures are drawn when first used; they answer every question as an icon made of the same
// drawn sizes does: pixmaps at sizes between and beyond the drawn ones, at higher pixel ratios, greyed.
TEST(ImageListPictures, AnswerAsTheIconOfTheirDrawnSizes)
{
    for (int index = 0; index < imageListCount; ++index) {
        SCOPED_TRACE("picture " + std::to_string(index));
        const QIcon picture = imageListPicture(index);
        EXPECT_FALSE(picture.isNull());
        // The reference icon holds nothing but the finished pixmaps, one for each size the picture
        // says it has.
        QIcon drawn;
        for (const QSize &size : picture.availableSizes())
            drawn.addPixmap(picture.pixmap(size, 1.0));
        // Stops here on a difference, because the two icons could not agree on the sizes below
        // without the same drawn ones.
        ASSERT_EQ(drawn.availableSizes(), picture.availableSizes());
        for (const int side : { 16, 18, 24, 40, 64, 100 }) {
            const QSize size(side, side);
            EXPECT_EQ(picture.actualSize(size), drawn.actualSize(size));
            // The ratio 1.25 brings in fractional sizes: 18 becomes 22.5 pixels, which both icons
            // must round and scale alike.
            for (const qreal ratio : { 1.0, 1.25, 2.0 })
                for (const QIcon::Mode mode : { QIcon::Normal, QIcon::Disabled, QIcon::Active }) {
                    SCOPED_TRACE(std::to_string(side) + " at " + std::to_string(ratio));
                    EXPECT_EQ(picture.pixmap(size, ratio, mode).toImage(), drawn.pixmap(size, ratio, mode).toImage());
                }
            QImage painted(side, side, QImage::Format_ARGB32_Premultiplied);
            QImage paintedDrawn = painted;
            // A new QImage has undefined contents, so both need clearing before paint() draws over
            // them.
            painted.fill(Qt::transparent);
            paintedDrawn.fill(Qt::transparent);
            {
                // The inner blocks end each painter before the images are compared.
                QPainter painter(&painted);
                picture.paint(&painter, painted.rect());
            }
            {
                QPainter painter(&paintedDrawn);
                drawn.paint(&painter, paintedDrawn.rect());
            }
            EXPECT_EQ(painted, paintedDrawn);
        }
    }
}

// The greyed stopwatch keeps only its cross in colour, and is lighter than the one of Stop the Clock.
TEST(ImageListPictures, GreyedStopwatchIsGreyApartFromItsCross)
{
    // Averages the lightness of the opaque, nearly grey pixels. Coloured pixels stay out of the
    // average, and those that are not red are counted through the pointer, so the red cross
    // neither shifts the mean nor counts as a fault. Without a grey pixel the result is 0, which
    // makes the greyed picture fail the comparison below.
    const auto greyLightness = [](const QImage &image, int *colouredNonRed) {
        double sum = 0;
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor colour = QColor::fromRgba(image.pixel(x, y));
                if (colour.alpha() < 255)
                    continue;
                if (colour.hsvSaturation() > 40) {
                    if (!hasHue(colour, Hue::Red))
                        ++*colouredNonRed;
                    continue;
                }
                sum += colour.lightness();
                ++count;
            }
        return count == 0 ? 0.0 : sum / count;
    };
    int greyedColoured = 0;
    int stoppedColoured = 0;
    const double greyed = greyLightness(render(imageListPicture(2), 16), &greyedColoured);
    const double stopped = greyLightness(render(imageListPicture(0), 16), &stoppedColoured);
    EXPECT_EQ(greyedColoured, 0);
    // The margin of 20, on a scale to 255, asks for a visible difference, not one from rounding.
    EXPECT_GT(greyed, stopped + 20);
}

TEST(WindowIconPicture, IsDrawnFrom16To128Pixels)
{
    const QIcon icon = windowIcon();
    const QList<QSize> sizes = icon.availableSizes();
    EXPECT_TRUE(sizes.contains(QSize(16, 16)));
    EXPECT_TRUE(sizes.contains(QSize(128, 128)));
    // 256 by 256 pixels of 4 bytes each make the 256 KiB of the message.
    EXPECT_FALSE(sizes.contains(QSize(256, 256))) << "every window would carry 256 KiB more";
    const QImage large = render(icon, 64, 2.0);
    ASSERT_EQ(large.size(), QSize(128, 128));
    EXPECT_GE(opaqueShare(large), 0.3);
}

// The first frame marker after the JPEG's start says how it is coded; 0xC0 is baseline.
int jpegFrameMarker(const QByteArray &data)
{
    // char may be signed, and then 0xFF would read as -1 and match none of the markers.
    const auto byte = [&data](qsizetype i) { return static_cast<unsigned char>(data.at(i)); };
    if (data.size() < 4 || byte(0) != 0xFF || byte(1) != 0xD8)
        return -1;
    qsizetype i = 2;
    // A segment header takes four bytes: 0xFF, the marker and a two-byte length. The loop ends
    // when fewer remain or no marker stands where one is due.
    while (i + 4 <= data.size() && byte(i) == 0xFF) {
        const int marker = byte(i + 1);
        // 0xC4, 0xC8 and 0xCC lie in the range but do not start a frame; 0xC4, for one, holds
        // Huffman tables and often precedes it.
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC)
            return marker;
        // The length is big-endian and counts its own two bytes but not the marker's, hence the
        // added 2: bytes 00 10 mean 16, so a segment at 2 leads to the next at 20. Even a length
        // of 0 moves on, so the loop always ends.
        i += 2 + ((byte(i + 2) << 8) | byte(i + 3));
    }
    return -1;
}

TEST(ProductPicture, IsTheStoredBaselineJpeg)
{
    QFile file(QStringLiteral(":/pictures/product.jpg"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Looks at the stored bytes, because the decoded pixmap no longer tells how the file was
    // coded.
    EXPECT_EQ(jpegFrameMarker(file.readAll()), 0xC0);
}

TEST(ProductPicture, Is160By120InColour)
{
    const QImage image = productPicture().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(image.size(), QSize(160, 120));
    int coloured = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (QColor(image.pixel(x, y)).hsvSaturation() >= 60)
                ++coloured;
    // A quarter of the 19200 pixels, so 4800, must have a clear colour; a greyscale picture has
    // none.
    EXPECT_GE(coloured, image.width() * image.height() / 4);
}

} // namespace
} // namespace ledora::ui
