// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>
#include <QImage>
#include <QPixmap>

#include <vector>

namespace ledora::ui {

// Number of pictures in the tool bar's image list `ImageList1`.
inline constexpr int imageListCount = 13;

// Picture `index` (0 to imageListCount - 1) of the image list, drawn for 16 to 64 pixels so that it is
// sharp at 16 × 16 and at higher device pixel ratios; a null icon for any other index.
QIcon imageListPicture(int index);

// The icon of the program's windows, drawn for 16 to 128 pixels.
QIcon windowIcon();

// The sizes of the window icon, rendered as images: this may run on any thread, so that the start draws them
// while it waits for other things. iconOf(windowIconImages()) is windowIcon().
std::vector<QImage> windowIconImages();

// An icon of these images, one size each.
QIcon iconOf(const std::vector<QImage> &sizes);

// The tray indicator's picture, drawn for 16 to 64 pixels: the stopwatch while a task is active,
// the greyed one (picture 2 of the image list) while the clock is stopped or held.
QIcon trayPicture(bool running);

// The About window's product picture: the stored 160 × 120 colour JPEG, unscaled; on a screen of
// a higher device pixel ratio the same picture drawn from its SVG source at that ratio, so that it
// is as sharp there rather than a JPEG scaled up.
QPixmap productPicture(qreal devicePixelRatio = 1.0);

} // namespace ledora::ui
