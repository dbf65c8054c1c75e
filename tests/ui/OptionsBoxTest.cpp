// SPDX-License-Identifier: GPL-3.0-or-later
#include "MainFormFixture.h"

#include "ledger/Failure.h"
#include "ui/LDOptions.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

namespace ledora::test {
namespace {

// Drives the options dialog through its widgets and checks three things: the texts in its fields,
// whether the window is visible, and the exact bytes of ldoptions.txt in the test's directory. The
// dialog reads that file while it is constructed, so a test that needs one writes it before
// open(). After that the buttons decide what moves where: OK takes the fields to the file, Cancel
// takes the file back to the fields, and Reset changes the fields alone.
class OptionsBoxTest : public MainFormTest
{
protected:
    // Constructs the dialog without showing it; tests that check visibility chain show() to the
    // returned reference. A second call would destroy the first dialog and leave earlier
    // references dangling.
    ui::TOptionsBox &open()
    {
        options = std::make_unique<ui::TOptionsBox>(dialogs, fileSystem);
        return *options;
    }
    std::string optionsFile() const { return TempDir::read(dir / "ldoptions.txt"); }
    // The order is that of the lines in the file, so one list serves for checks of both reading
    // and resetting.
    QStringList fields() const
    {
        return { options->DelimiterChar->text(), options->DecimalChar->text(), options->QuoteChar->text() };
    }

    // As a member of the derived class it is destroyed before the base part of the fixture, whose
    // objects it was given.
    std::unique_ptr<ui::TOptionsBox> options;
};

TEST_F(OptionsBoxTest, WithoutAFileTheFieldsHoldTheDefaultsAndNoFileIsCreated)
{
    open();
    EXPECT_EQ(fields(), (QStringList { ",", ".", "\"" }));
    EXPECT_FALSE(std::filesystem::exists(dir / "ldoptions.txt"));
}

TEST_F(OptionsBoxTest, TheFileIsReadTrimmedAndALongValueWhole)
{
    TempDir::write(dir / "ldoptions.txt", " ; \r\nab\r\n'\r\n");
    open();
    EXPECT_EQ(fields(), (QStringList { ";", "ab", "'" }));
    EXPECT_EQ(options->exportCharacters(), (storage::ExportCharacters { ";", "ab", "'" }));
}

TEST_F(OptionsBoxTest, AFileOfTwoLinesGivesTheDefaults)
{
    // One line short of three: the two values present are dropped too, not mixed with a default
    // for the third.
    TempDir::write(dir / "ldoptions.txt", "a\r\nb\r\n");
    open();
    EXPECT_EQ(fields(), (QStringList { ",", ".", "\"" }));
}

TEST_F(OptionsBoxTest, EachFieldTakesOneTypedCharacter)
{
    open();
    // Without the default comma in the field, the text left can only come from the typed keys.
    options->DelimiterChar->clear();
    QTest::keyClicks(options->DelimiterChar, ";;");
    EXPECT_EQ(options->DelimiterChar->text(), ";");
}

TEST_F(OptionsBoxTest, OkWritesTheThreeFieldsUntrimmedAndCloses)
{
    // The window must be shown first, or the check that OK closes it would pass for a window that
    // was never open.
    open().show();
    options->DelimiterChar->setText(";");
    options->DecimalChar->setText(",");
    options->QuoteChar->setText("'");
    options->tbOK->click();
    EXPECT_EQ(optionsFile(), ";\r\n,\r\n'\r\n");
    EXPECT_FALSE(options->isVisible());

    options->show();
    // A lone space is written as it stands; trimming happens when the file is read, not when it is
    // written.
    options->DelimiterChar->setText(" ");
    options->tbOK->click();
    EXPECT_EQ(optionsFile(), " \r\n,\r\n'\r\n");
}

TEST_F(OptionsBoxTest, AFailedSaveKeepsTheWindowOpenWithTheFieldsAsTyped)
{
    TempDir::write(dir / "ldoptions.txt", ",\r\n.\r\n\"\r\n");
    open().show();
    options->DelimiterChar->setText(";");
    // Set only after open(), so the file is still read normally and just the save fails.
    fileSystem.readOnly = true;
    options->tbOK->click();
    EXPECT_EQ(dialogs.errors, QStringList { "Cannot create file ldoptions.txt." });
    EXPECT_TRUE(options->isVisible());
    EXPECT_EQ(options->DelimiterChar->text(), ";");
    EXPECT_EQ(optionsFile(), ",\r\n.\r\n\"\r\n");

    // Cancel reads the file again, which the failed save left untouched, so the typed semicolon
    // gives way to the comma.
    options->tbCancel->click();
    EXPECT_EQ(options->DelimiterChar->text(), ",");
    EXPECT_FALSE(options->isVisible());
}

TEST_F(OptionsBoxTest, CancelAfterResetDefaultsBringsBackTheFilesValues)
{
    // All three values differ from the defaults, so the fields show whether Reset or Cancel filled
    // them last.
    TempDir::write(dir / "ldoptions.txt", ";\r\n,\r\n'\r\n");
    open().show();
    options->tbReset->click();
    EXPECT_EQ(fields(), (QStringList { ",", ".", "\"" }));
    EXPECT_TRUE(options->isVisible());
    options->tbCancel->click();
    EXPECT_EQ(fields(), (QStringList { ";", ",", "'" }));
}

TEST_F(OptionsBoxTest, TheCloseBoxNeitherSavesNorReadsAgain)
{
    open().show();
    options->DelimiterChar->setText(";");
    options->close();
    // Cancel would have put the default comma back here.
    EXPECT_EQ(options->DelimiterChar->text(), ";");
    EXPECT_FALSE(std::filesystem::exists(dir / "ldoptions.txt"));
}

TEST_F(OptionsBoxTest, EnterAndEscapePressNoButton)
{
    open().show();
    options->DelimiterChar->setFocus();
    // A plain QDialog closes on Escape and clicks its default button on Return; neither may happen
    // here.
    QTest::keyClick(options.get(), Qt::Key_Escape);
    QTest::keyClick(options->DelimiterChar, Qt::Key_Return);
    EXPECT_TRUE(options->isVisible());
    EXPECT_FALSE(std::filesystem::exists(dir / "ldoptions.txt"));
}

TEST_F(OptionsBoxTest, HelpOpensTheOptionsPageOnlyWhenItIsAFile)
{
    open();
    options->tbHelp->click();
    // A directory with the page's name must not count as the page. This call also creates docs,
    // which remains when the inner directory is removed.
    std::filesystem::create_directories(dir / "docs" / "Options.htm");
    options->tbHelp->click();
    EXPECT_TRUE(dialogs.opened.isEmpty());
    std::filesystem::remove(dir / "docs" / "Options.htm");
    TempDir::write(dir / "docs" / "Options.htm", "<html></html>");
    options->tbHelp->click();
    EXPECT_EQ(dialogs.opened, QStringList { QDir::toNativeSeparators("docs/Options.htm") });
}

TEST_F(OptionsBoxTest, IsLaidOutAsTheFixedDialog)
{
    open();
    EXPECT_EQ(options->windowTitle(), "Quendral Ledora Options");
    EXPECT_EQ(options->size(), QSize(416, 372));
    EXPECT_EQ(options->minimumSize(), options->maximumSize());
    auto *tabs = options->findChild<QTabWidget *>();
    ASSERT_TRUE(tabs);
    EXPECT_EQ(tabs->geometry(), QRect(8, 8, 401, 321));
    EXPECT_EQ(tabs->count(), 1);
    EXPECT_EQ(tabs->tabText(0), "Export");
    auto *group = options->findChild<QGroupBox *>();
    ASSERT_TRUE(group);
    EXPECT_EQ(group->title(), "CSV (Excel export)");
    EXPECT_EQ(options->DelimiterChar->geometry(), QRect(168, 56, 17, 21));
    EXPECT_EQ(options->QuoteChar->geometry(), QRect(168, 120, 17, 21));
    EXPECT_EQ(options->tbReset->geometry(), QRect(32, 336, 81, 25));
    EXPECT_EQ(options->tbHelp->geometry(), QRect(336, 336, 75, 25));
    for (QPushButton *button : { options->tbReset, options->tbOK, options->tbCancel, options->tbHelp })
        EXPECT_FALSE(button->isDefault() || button->autoDefault()) << button->objectName().toStdString();

    QStringList focusOrder;
    QWidget *widget = options->DelimiterChar;
    // Qt's focus chain is a ring that also holds widgets Tab never stops at, so the inner loop
    // skips those without focus policy, disabled or unnamed ones, and the tab widget itself. Seven
    // steps from DelimiterChar give the full order, in which tbReset comes last although it stands
    // leftmost.
    for (int i = 0; i < 7; ++i, widget = widget->nextInFocusChain()) {
        while (widget->focusPolicy() == Qt::NoFocus || !widget->isEnabled() || qobject_cast<QTabWidget *>(widget)
            || widget->objectName().isEmpty())
            widget = widget->nextInFocusChain();
        focusOrder.append(widget->objectName());
    }
    EXPECT_EQ(focusOrder,
        (QStringList { "DelimiterChar", "DecimalChar", "QuoteChar", "tbOK", "tbCancel", "tbHelp", "tbReset" }));
}

} // namespace
} // namespace ledora::test
