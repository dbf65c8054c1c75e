// SPDX-License-Identifier: GPL-3.0-or-later
#include "Fonts.h"

#include <QFontDatabase>

namespace ledora::ui {
namespace {

constexpr int pointSize = 8;

} // namespace

QFont monospaceFont()
{
    const QString preferred = QStringLiteral("Lucida Console");
    QFont font(QFontDatabase::hasFamily(preferred) ? preferred : QStringLiteral("DejaVu Sans Mono"), pointSize);
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    return font;
}

QFont sansFont()
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPointSize(pointSize);
    return font;
}

} // namespace ledora::ui
