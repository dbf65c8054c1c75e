// SPDX-License-Identifier: GPL-3.0-or-later
#include "Pictures.h"

#include <QFile>
#include <QGuiApplication>
#include <QIconEngine>
#include <QImage>
#include <QLatin1String>
#include <QPainter>
#include <QString>
#include <QSvgRenderer>

#include <array>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace ledora::ui {
namespace {

// The image list's pictures in index order, as compiled into the ":/pictures" resource.
constexpr std::array<const char *, imageListCount> imageListFiles = {
    "stopwatch-stopped.svg", // 0: Stop the Clock
    "plus-minus.svg", // 1: Adjust Time
    "stopwatch-greyed.svg", // 2: unused
    "circular-arrow.svg", // 3: Reset All Times
    "plus.svg", // 4: Add Task
    "minus.svg", // 5: Delete Task
    "sheet-pen.svg", // 6: Rename Task
    "folder-arrow.svg", // 7: Export to CSV
    "question-mark.svg", // 8: About, Options
    "red-x.svg", // 9: Quit
    "no-entry.svg", // 10: Clear the Toolbar
    "sheet-minus.svg", // 11: Delete Task's tool button
    "sheet-plus.svg", // 12: Add Task's tool button
};

// The pictures are drawn on a 16-pixel grid; each size is rendered on its own rather than scaled from
// another, and QIcon picks the one that matches the requested size times the device pixel ratio.
constexpr std::array imageListSizes = { 16, 20, 24, 32, 48, 64 };
constexpr std::array trayPictureSizes = { 16, 22, 24, 32, 44, 48, 64 };
// On X11 the window carries every size of its icon in a property that the window manager reads before it maps
// the window; desktops show a window's icon at up to 64 pixels, 128 at a scale of 2, and 256 pixels would add
// 256 KiB to every window.
constexpr std::array windowIconSizes = { 16, 20, 24, 32, 48, 64, 128 };

QString picturePath(const char *file)
{
    return QLatin1String(":/pictures/") + QLatin1String(file);
}

// Every size of a picture, each rendered on its own; none where the picture does not read. Images only, so that
// this runs on any thread.
std::vector<QImage> renderedImages(const char *file, std::span<const int> sizes)
{
    QSvgRenderer renderer(picturePath(file));
    if (!renderer.isValid())
        return {};
    std::vector<QImage> images;
    images.reserve(sizes.size());
    for (const int size : sizes) {
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        renderer.render(&painter);
        painter.end();
        images.push_back(std::move(image));
    }
    return images;
}

QIcon renderedIcon(const char *file, std::span<const int> sizes)
{
    return iconOf(renderedImages(file, sizes));
}

// An icon whose sizes are rendered when it is first drawn or asked about rather than when it is made, so that
// the tool bar's pictures cost nothing before the window is on the screen. It answers exactly as the icon of
// rendered sizes it stands for: every question goes to that icon's own engine, in device pixels.
class DeferredIconEngine final : public QIconEngine
{
public:
    DeferredIconEngine(const char *file, std::span<const int> sizes)
        : m_file(file)
        , m_sizes(sizes)
    { }

    QIconEngine *clone() const override { return new DeferredIconEngine(*this); }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        const QPaintDevice *device = painter->device();
        const qreal ratio = device ? device->devicePixelRatio() : qApp->devicePixelRatio();
        painter->drawPixmap(rect, pixmap(rect.size() * ratio, mode, state));
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        // At a ratio of 1 the icon hands the request to its engine unchanged.
        return rendered().pixmap(size, 1.0, mode, state);
    }

    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return pixmap(size, mode, state).size();
    }

    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return rendered().availableSizes(mode, state);
    }

    // Layouts ask this of every button; the pictures are compiled in, so a picture that is there is drawn.
    bool isNull() override { return m_rendered ? m_rendered->isNull() : !QFile::exists(picturePath(m_file)); }

    QString key() const override { return QStringLiteral("ledora-deferred"); }

private:
    const QIcon &rendered()
    {
        if (!m_rendered) {
            m_rendered = renderedIcon(m_file, m_sizes);
        }
        return *m_rendered;
    }

    const char *m_file;
    std::span<const int> m_sizes;
    std::optional<QIcon> m_rendered;
};

} // namespace

QIcon imageListPicture(int index)
{
    if (index < 0 || index >= imageListCount)
        return {};
    return QIcon(new DeferredIconEngine(imageListFiles[static_cast<std::size_t>(index)], imageListSizes));
}

QIcon iconOf(const std::vector<QImage> &sizes)
{
    QIcon icon;
    for (const QImage &image : sizes)
        icon.addPixmap(QPixmap::fromImage(image));
    return icon;
}

std::vector<QImage> windowIconImages()
{
    return renderedImages("ledora.svg", windowIconSizes);
}

QIcon windowIcon()
{
    return iconOf(windowIconImages());
}

QIcon trayPicture(bool running)
{
    return renderedIcon(running ? "stopwatch.svg" : imageListFiles[2], trayPictureSizes);
}

QPixmap productPicture(qreal devicePixelRatio)
{
    QPixmap stored(picturePath("product.jpg"), "JPG");
    if (devicePixelRatio <= 1.0)
        return stored;
    QSvgRenderer renderer(picturePath("product.svg"));
    if (!renderer.isValid())
        return stored;
    const QSize size = (QSizeF(stored.size()) * devicePixelRatio).toSize();
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    painter.end();
    image.setDevicePixelRatio(devicePixelRatio);
    return QPixmap::fromImage(image);
}

} // namespace ledora::ui
