// SPDX-License-Identifier: GPL-3.0-or-later
// The captions keep their places and sizes, and in the fonts that stand in for the named ones
// none touches what stands beside it.
#include "MainFormFixture.h"

#include "support/NamedRow.h"
#include "ui/LDAbout.h"
#include "ui/LDOptions.h"

#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace ledora::test {
namespace {

QLabel *captionNamed(QWidget &window, const QString &text)
{
    for (QLabel *label : window.findChildren<QLabel *>())
        if (label->text() == text)
            return label;
    return nullptr;
}

// Where the caption's last character ends, in the coordinates of the label's parent.
int captionEnd(const QLabel &label)
{
    const QFontMetrics metrics(label.font());
    const QString text = label.text();
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1) == QLatin1Char(' '))
        --end;
    const QString bare = text.left(end);
    if (label.alignment() & Qt::AlignRight)
        return label.x() + label.width() - (metrics.horizontalAdvance(text) - metrics.horizontalAdvance(bare));
    return label.x() + metrics.horizontalAdvance(bare);
}

struct CaptionCase : test::NamedRow
{
    const char *text; // of the caption, or its object name when it has one
    const char *neighbour; // object name of what stands on its right
    int width; // the caption's own width; 0 where it takes its text's width
};

class CaptionBesideItsNeighbour : public MainFormTest, public testing::WithParamInterface<CaptionCase>
{
};

TEST_P(CaptionBesideItsNeighbour, EndsBeforeItAndShowsWhole)
{
    writeDataFile("-1\r\n\r\n");
    create().show();
    form->Action1Execute(); // the panels are laid out once shown
    form->Action13Execute();
    form->Action8Execute();
    form->Action2Execute();
    form->Action12Execute();
    ui::TOptionsBox options(dialogs, fileSystem);
    ui::TAboutBox about(dialogs);
    options.show(); // the captions of both are fitted when they show
    about.show();
    for (QWidget *window : std::initializer_list<QWidget *> { form.get(), &options, &about }) {
        QLabel *label = window->findChild<QLabel *>(GetParam().text);
        if (!label)
            label = captionNamed(*window, GetParam().text);
        auto *neighbour = window->findChild<QWidget *>(GetParam().neighbour);
        if (!label || !neighbour)
            continue;
        ASSERT_EQ(label->parentWidget(), neighbour->parentWidget());
        EXPECT_LT(captionEnd(*label), neighbour->x()) << "the caption touches " << GetParam().neighbour;
        EXPECT_LE(QFontMetrics(label->font()).horizontalAdvance(label->text()), label->width()) << "the caption is cut";
        if (GetParam().width > 0) {
            EXPECT_EQ(label->width(), GetParam().width);
        }
        return;
    }
    ADD_FAILURE() << "no caption " << GetParam().text << " beside " << GetParam().neighbour;
}

INSTANTIATE_TEST_SUITE_P(Windows, CaptionBesideItsNeighbour,
    testing::Values(CaptionCase { "AddNumber", "lblPrompt", "editAddTask", 70 },
        CaptionCase { "AddDescription", "Label2", "editAddDesc", 71 },
        CaptionCase { "RenameNumber", "Label7", "editRenameTask", 70 },
        CaptionCase { "RenameDescription", "Label8", "editRenameDesc", 71 },
        CaptionCase { "Adjustment", "Label5", "editAdjust", 113 },
        CaptionCase { "ConfirmDeletion", "Label3", "btnTBDelete", 161 },
        CaptionCase { "ConfirmReset", "Label4", "btnTBReset", 161 },
        CaptionCase { "Delimiter", "Delimiter:", "DelimiterChar", 0 },
        CaptionCase { "Decimal", "Decimal:", "DecimalChar", 0 }, CaptionCase { "Quotes", "Quotes:", "QuoteChar", 0 },
        CaptionCase { "ProductName", "ProductName", "ProgramIcon", 0 },
        CaptionCase { "WebAddress", "https://quendral.example/ledora", "ProgramIcon", 0 }),
    test::rowName);

} // namespace
} // namespace ledora::test
