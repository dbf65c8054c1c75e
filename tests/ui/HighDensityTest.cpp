// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/Pictures.h"

#include <QImage>

#include <gtest/gtest.h>

namespace ledora::ui {
namespace {

// Checks that the product picture at double density is drawn with real detail, not enlarged, and
// that at density one it is the same picture as the default. sharpEdges counts abrupt horizontal
// steps in the green channel, which smooth scaling blurs away.
int sharpEdges(const QImage &image)
{
    // Neighbours that differ by more than half the range in one channel: edges at the device pixel.
    int edges = 0;
    // The inner loop stops one pixel short of the row's end, because each pixel is compared with
    // its right neighbour.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x + 1 < image.width(); ++x)
            edges += std::abs(qGreen(image.pixel(x, y)) - qGreen(image.pixel(x + 1, y))) > 128;
    return edges;
}

TEST(ProductPictureAtDoubleDensity, IsDrawnFromItsSourceAtTheDevicePixelRatio)
{
    const QPixmap picture = productPicture(2.0);
    EXPECT_EQ(picture.size(), QSize(320, 240));
    EXPECT_DOUBLE_EQ(picture.devicePixelRatio(), 2.0);
    EXPECT_EQ(picture.deviceIndependentSize().toSize(), QSize(160, 120)) << "the same place in the window";

    const QImage drawn = picture.toImage().convertToFormat(QImage::Format_RGB32);
    const QImage scaledUp = productPicture()
                                .toImage()
                                .convertToFormat(QImage::Format_RGB32)
                                .scaled(320, 240, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Both images are 320 by 240, so the counts compare directly. If the enlarged one had 100
    // edges, the drawn one would need at least 151.
    EXPECT_GT(sharpEdges(drawn), sharpEdges(scaledUp) * 3 / 2) << "sharper than the JPEG scaled up";
}

TEST(ProductPictureAtDoubleDensity, StaysTheStoredJpegAtTheUsualDensity)
{
    EXPECT_EQ(productPicture(1.0).toImage(), productPicture().toImage());
    EXPECT_EQ(productPicture(1.0).size(), QSize(160, 120));
}

} // namespace
} // namespace ledora::ui
