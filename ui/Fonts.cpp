// SPDX-License-Identifier: GPL-3.0-or-later
#include "Fonts.h"

#include <QFontDatabase>
#include <QStringList>

namespace ledora::ui {
namespace {

constexpr int pointSize = 8;

} // namespace

#ifdef Q_OS_WIN

// On Windows the layout's own fonts are asked for by name, and Qt's font matching takes the first family of
// the list that the system has. MS Sans Serif is a bitmap font, which Qt's Windows font database offers only
// at its own pixel sizes (and not under display scaling); in its place comes Microsoft Sans Serif, its
// TrueType face of the same design and widths, which Windows itself substitutes for it. The DejaVu faces
// are for wine, which has neither Windows face unless its own fonts are installed.
QFont monospaceFont()
{
    QFont font(QStringLiteral("Lucida Console"), pointSize);
    font.setFamilies({ QStringLiteral("Lucida Console"), QStringLiteral("DejaVu Sans Mono") });
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    return font;
}

QFont sansFont()
{
    QFont font(QStringLiteral("MS Sans Serif"), pointSize);
    font.setFamilies({ QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"),
        QStringLiteral("DejaVu Sans Condensed") });
    font.setStyleHint(QFont::SansSerif);
    return font;
}

#else

QFont monospaceFont()
{
    const QString preferred = QStringLiteral("Lucida Console");
    QFont font(QFontDatabase::hasFamily(preferred) ? preferred : QStringLiteral("DejaVu Sans Mono"), pointSize);
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    return font;
}

// The labels and buttons are laid out in pixels for a narrow sans serif: MS Sans Serif, or a
// condensed face of the same width where it is missing.
QFont sansFont()
{
    for (const QString &family : { QStringLiteral("MS Sans Serif"), QStringLiteral("DejaVu Sans Condensed") }) {
        if (QFontDatabase::hasFamily(family))
            return QFont(family, pointSize);
    }
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPointSize(pointSize);
    return font;
}

#endif

} // namespace ledora::ui
