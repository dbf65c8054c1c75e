// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/Fonts.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QStringList>

#include <gtest/gtest.h>

namespace ledora::test {
namespace {

// Each font resolves to one of the faces it names, never to whatever face the system would fall back to
// (under wine, without Windows' fonts, Qt's own fallback for an unknown family is a serif face), and at the
// layout's 8 points.
TEST(FontsTest, ResolveToANamedFaceAtEightPoints)
{
    // Qt's offscreen platform on Windows has no font database.
    if (QFontDatabase::families().isEmpty())
        GTEST_SKIP() << "no fonts on this platform";
    struct Case
    {
        const char *name;
        QFont font;
        QStringList faces;
        bool fixedPitch;
    };
    const Case cases[] = {
        { "monospace", ui::monospaceFont(), { "Lucida Console", "DejaVu Sans Mono" }, true },
        { "sans serif", ui::sansFont(), { "MS Sans Serif", "Microsoft Sans Serif", "DejaVu Sans Condensed" }, false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QFontInfo resolved(c.font);
        EXPECT_TRUE(c.faces.contains(resolved.family())) << resolved.family().toStdString();
        EXPECT_EQ(c.font.pointSize(), 8);
        if (c.fixedPitch) {
            EXPECT_TRUE(resolved.fixedPitch());
        }
    }
}

// A caption of a panel that is not shown yet is measured when it first shows, before it is painted.
TEST(FontsTest, ACaptionFittedWhenShownIsMeasuredAtItsFirstShow)
{
    if (QFontDatabase::families().isEmpty())
        GTEST_SKIP() << "no fonts on this platform";
    QWidget panel;
    auto *label = new QLabel(QStringLiteral("A caption far too wide for its place"), &panel);
    const int width = QFontMetrics(label->font()).horizontalAdvance(label->text()) / 2;
    label->setFixedWidth(width);
    const QFont before = label->font();
    ui::fitCaptionWhenShown(*label, width);
    EXPECT_EQ(label->font(), before) << "measured before anything showed it";
    panel.show();
    EXPECT_LE(QFontMetrics(label->font()).horizontalAdvance(label->text()), width);
    const QFont fitted = label->font();
    panel.hide();
    label->setFont(before);
    panel.show();
    EXPECT_EQ(label->font(), before) << "fitted once, at the first show only";
    EXPECT_NE(fitted, before);
}

#ifdef Q_OS_WIN
// On Windows the layout's fonts are asked for by their own names first.
TEST(FontsTest, AskForTheLayoutsFacesByNameOnWindows)
{
    EXPECT_EQ(ui::monospaceFont().families().value(0), "Lucida Console");
    EXPECT_EQ(ui::sansFont().families().value(0), "MS Sans Serif");
}
#endif

} // namespace
} // namespace ledora::test
