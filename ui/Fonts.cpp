// SPDX-License-Identifier: GPL-3.0-or-later
#include "Fonts.h"

#include <QFontDatabase>

namespace ledora::ui {
namespace {

constexpr int pointSize = 8;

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

QFont monospaceFont()
{
    QFont font(firstInstalledFamily({ "Lucida Console" }).value_or(QStringLiteral("DejaVu Sans Mono")), pointSize);
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    return font;
}

// The labels and buttons are laid out in pixels for a narrow sans serif: MS Sans Serif, or a
// condensed face of the same width where it is missing.
QFont sansFont()
{
    if (const auto family = firstInstalledFamily({ "MS Sans Serif", "DejaVu Sans Condensed" }))
        return QFont(*family, pointSize);
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPointSize(pointSize);
    return font;
}

} // namespace ledora::ui
