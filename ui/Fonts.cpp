// SPDX-License-Identifier: GPL-3.0-or-later
#include "Fonts.h"

#include <QEvent>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QStringList>

#include <algorithm>

namespace ledora::ui {
namespace {

constexpr int pointSize = 8;
constexpr int captionGap = 3; // pixels between a caption's last character and its neighbour
constexpr int narrowestStretch = 70; // percent
constexpr int smallestPixelSize = 7;

// The width a caption needs: its whole text, and its text without trailing blanks followed by
// the gap.
int neededWidth(const QFont &font, const QString &text)
{
    const QFontMetrics metrics(font);
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1).isSpace())
        --end;
    return std::max(metrics.horizontalAdvance(text), metrics.horizontalAdvance(text.left(end)) + captionGap);
}

#ifdef Q_OS_WIN

// On Windows the layout's own fonts are asked for by name, and Qt's font matching takes the first family of
// the list that the system has. MS Sans Serif is a bitmap font, which Qt's Windows font database offers only
// at its own pixel sizes (and not under display scaling); in its place comes Microsoft Sans Serif, its
// TrueType face of the same design and widths, which Windows itself substitutes for it. The DejaVu faces
// are for wine, which has neither Windows face unless its own fonts are installed.
QFont findMonospaceFont()
{
    QFont font(QStringLiteral("Lucida Console"), pointSize);
    font.setFamilies({ QStringLiteral("Lucida Console"), QStringLiteral("DejaVu Sans Mono") });
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    return font;
}

QFont findSansFont()
{
    QFont font(QStringLiteral("MS Sans Serif"), pointSize);
    font.setFamilies({ QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"),
        QStringLiteral("DejaVu Sans Condensed") });
    font.setStyleHint(QFont::SansSerif);
    return font;
}

#else

QFont findMonospaceFont()
{
    QFont font(firstInstalledFamily({ "Lucida Console" }).value_or(QStringLiteral("DejaVu Sans Mono")), pointSize);
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    return font;
}

// The labels and buttons are laid out in pixels for a narrow sans serif: MS Sans Serif, or a
// condensed face of the same width where it is missing.
QFont findSansFont()
{
    if (const auto family = firstInstalledFamily({ "MS Sans Serif", "DejaVu Sans Condensed" }))
        return QFont(*family, pointSize);
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPointSize(pointSize);
    return font;
}

#endif

// Fits its label's caption at the label's first show, before it is painted, and goes.
class CaptionFitter final : public QObject
{
public:
    CaptionFitter(QLabel &label, int width, std::function<void()> then)
        : QObject(&label)
        , m_label(label)
        , m_width(width)
        , m_then(std::move(then))
    {
        label.installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == &m_label && event->type() == QEvent::Show) {
            m_label.removeEventFilter(this);
            fitCaption(m_label, m_width);
            if (m_then)
                m_then();
            deleteLater();
        }
        return false;
    }

private:
    QLabel &m_label;
    int m_width;
    std::function<void()> m_then;
};

} // namespace

std::optional<QString> firstInstalledFamily(std::initializer_list<const char *> families)
{
    for (const char *family : families) {
        const QString name = QString::fromLatin1(family);
        if (QFontDatabase::hasFamily(name))
            return name;
    }
    return std::nullopt;
}

// Each is looked up in the font database once: every window, field and label asks for the same one.
QFont monospaceFont()
{
    static const QFont font = findMonospaceFont();
    return font;
}

QFont sansFont()
{
    static const QFont font = findSansFont();
    return font;
}

void fitCaption(QLabel &label, int width)
{
    const QString text = label.text();
    QFont font = label.font();
    if (neededWidth(font, text) <= width)
        return;
    for (int stretch = 95; stretch >= narrowestStretch && neededWidth(font, text) > width; stretch -= 5)
        font.setStretch(stretch);
    if (font.pixelSize() < 0)
        font.setPixelSize(QFontInfo(font).pixelSize());
    while (neededWidth(font, text) > width && font.pixelSize() > smallestPixelSize)
        font.setPixelSize(font.pixelSize() - 1);
    label.setFont(font);
}

void fitCaptionWhenShown(QLabel &label, int width, std::function<void()> then)
{
    if (!label.isVisible()) {
        new CaptionFitter(label, width, std::move(then));
        return;
    }
    fitCaption(label, width);
    if (then)
        then();
}

} // namespace ledora::ui
