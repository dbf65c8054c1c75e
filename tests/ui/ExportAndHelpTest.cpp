// SPDX-License-Identifier: GPL-3.0-or-later
#include "MainFormFixture.h"

#include "ledger/Failure.h"
#include "ledger/TaskLine.h"
#include "ui/LDAbout.h"
#include "ui/LDOptions.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace ledora::test {
namespace {

class ExportAndHelpTest : public MainFormTest
{
protected:
    void SetUp() override
    {
        // The quotes inside the second description are there for the export's escaping. After the
        // tasks come the selection index, -1 for none, and an empty stamp.
        writeDataFile(MakeListItem("A100", "Design review", "90", "1.50") + "\r\n"
            + MakeListItem("B7", "Review \"beta\" build", "5", "0.08") + "\r\n-1\r\n\r\n");
        create();
        about = std::make_unique<ui::TAboutBox>(dialogs);
        options = std::make_unique<ui::TOptionsBox>(dialogs, fileSystem);
        form->setCompanions(about.get(), options.get());
    }
    // The form belongs to the base fixture and outlives this class's members, so it has to drop
    // both pointers before the windows are destroyed.
    void TearDown() override { form->setCompanions(nullptr, nullptr); }

    std::unique_ptr<ui::TAboutBox> about;
    std::unique_ptr<ui::TOptionsBox> options;
};

TEST_F(ExportAndHelpTest, TheExportWritesTheRowsToTheChosenFile)
{
    std::filesystem::create_directory(dir / "out");
    dialogs.chosenFile = QString::fromStdString((dir / "out" / "20261220.csv").string());
    form->Action9Execute();
    // With the default options each field is quoted and a quote inside one is doubled, so "beta"
    // comes out as ""beta"".
    EXPECT_EQ(TempDir::read(dir / "out" / "20261220.csv"),
        "\"PROJNUM\",\"PROJNAME\",\"MINUTES\",\"HOURS\"\r\n"
        "\"A100\",\"Design review\",\"90\",\"1.50\"\r\n"
        "\"B7\",\"Review \"\"beta\"\" build\",\"5\",\"0.08\"\r\n");

    ASSERT_EQ(dialogs.saveRequests.size(), 1u);
    const ui::SaveFileRequest &request = dialogs.saveRequests[0];
    EXPECT_EQ(request.title, "Quendral Ledora - Export to CSV");
    EXPECT_EQ(request.fileType, "Comma Separated Variable|*.csv");
    EXPECT_EQ(request.defaultExtension, "csv");
    EXPECT_EQ(request.proposedName, "20261220.csv");
    // Nothing has been exported yet, so the dialog is offered the working directory.
    EXPECT_EQ(request.startFolder, QDir::currentPath());

    // chosenFile still holds the first answer, so this export writes the same file again; only the
    // folder it proposes differs.
    form->Action9Execute();
    EXPECT_EQ(
        dialogs.saveRequests[1].startFolder, QDir::fromNativeSeparators(QString::fromStdString((dir / "out").string())))
        << "the next export starts in the folder last exported to";
    // Remembering the export folder must not move the working directory, because other paths, such
    // as docs/Help.htm, are relative to it.
    EXPECT_EQ(QDir::currentPath(), QDir::fromNativeSeparators(QString::fromStdString(dir.path().string())));
}

TEST_F(ExportAndHelpTest, TheExportUsesTheOptionsFieldsAsTheyStand)
{
    options->DelimiterChar->setText(";");
    options->DecimalChar->setText(",");
    // A blank as the quote character turns quoting off, and the quotes around beta are then
    // written once, not doubled. The decimal character changes 1.50 to 1,50.
    options->QuoteChar->setText(" ");
    dialogs.chosenFile = QString::fromStdString((dir / "x.csv").string());
    form->Action9Execute();
    EXPECT_EQ(TempDir::read(dir / "x.csv"),
        "PROJNUM;PROJNAME;MINUTES;HOURS\r\nA100;Design review;90;1,50\r\nB7;Review \"beta\" build;5;0,08\r\n");
}

TEST_F(ExportAndHelpTest, TheExportWritesToAFileNameBeyondAscii)
{
    const QString folder = QString::fromStdString(dir.path().string()) + QStringLiteral(u"/\u00DCbersicht");
    ASSERT_TRUE(QDir().mkpath(folder));
    dialogs.chosenFile = folder + QStringLiteral(u"/M\u00E4rz \u65E5\u672C.csv");
    form->Action9Execute();
    // Opened through the QString itself, so the check does not depend on a narrow encoding that
    // may lack these characters.
    QFile written(*dialogs.chosenFile);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly)) << "the file carries the name that was chosen";
    EXPECT_TRUE(written.readAll().startsWith("\"PROJNUM\""));
}

TEST_F(ExportAndHelpTest, CancellingTheDialogWritesNothing)
{
    // chosenFile is left unset, which is how the dialog reports a cancel.
    form->Action9Execute();
    EXPECT_EQ(dialogs.saveRequests.size(), 1u);
    EXPECT_TRUE(dialogs.errors.isEmpty());
    EXPECT_FALSE(std::filesystem::exists(dir / "20261220.csv"));
}

TEST_F(ExportAndHelpTest, AFileThatCannotBeCreatedIsReportedWithItsPath)
{
    // The file exists beforehand so that the last check can show that a refused export leaves its
    // old content whole.
    const auto target = dir / "old.csv";
    TempDir::write(target, "old");
    fileSystem.readOnly = true;
    dialogs.chosenFile = QString::fromStdString(target.string());
    try {
        form->Action9Execute();
        FAIL();
    } catch (const Failure &failure) {
        EXPECT_EQ(failure.what(), "Cannot create file " + target.string());
    }
    EXPECT_EQ(TempDir::read(target), "old");
}

TEST_F(ExportAndHelpTest, HelpOpensThePageOrSaysItIsMissing)
{
    form->Help2Click();
    EXPECT_TRUE(dialogs.opened.isEmpty());
    ASSERT_EQ(dialogs.informations.size(), 1);
    EXPECT_TRUE(dialogs.informations[0].startsWith("The help files appear to be missing."));

    std::filesystem::create_directories(dir / "docs" / "Help.htm");
    form->Help2Click();
    EXPECT_EQ(dialogs.informations.size(), 2) << "a folder of that name counts as missing";

    // The folder has to go first, since no file can be created under a name that a folder holds.
    std::filesystem::remove(dir / "docs" / "Help.htm");
    TempDir::write(dir / "docs" / "Help.htm", "<html></html>");
    form->Help2Click();
    EXPECT_EQ(dialogs.opened, QStringList { QDir::toNativeSeparators("docs/Help.htm") });
}

TEST_F(ExportAndHelpTest, TheHelpItemsOpenTheirTargets)
{
    form->HelpontheWeb1Click();
    form->ViewReleaseNotes1Click();
    form->ViewLicense1Click();
    form->QuendralHomePage1Click();
    form->ContacttheAuthor1Click();
    about->VersionClick();
    about->Label4Click();
    // The targets stand in the order of the calls. The last two come from the about window's
    // labels and repeat the web page and licence that the form opens.
    EXPECT_EQ(dialogs.opened,
        (QStringList { "https://quendral.example/ledora", "Ledora.txt", "License.txt", "https://quendral.example/",
            "mailto:support@quendral.example?subject=Quendral Ledora", "https://quendral.example/ledora",
            "License.txt" }));
}

TEST_F(ExportAndHelpTest, AboutAndOptionsShowTheirWindowsModally)
{
    form->Action5Execute();
    form->Action15Execute();
    EXPECT_EQ(dialogs.shownModally, (QStringList { "AboutBox", "OptionsBox" }));
}

TEST_F(ExportAndHelpTest, TheAboutWindowIsLaidOutWithItsPictureAndDefaultButton)
{
    EXPECT_EQ(about->windowTitle(), "About Quendral Ledora");
    EXPECT_EQ(about->size(), QSize(378, 202));
    EXPECT_EQ(about->ProductName->text(), "Quendral Ledora");
    EXPECT_EQ(about->ProductName->pos(), QPoint(24, 16));
    EXPECT_EQ(about->addressLabel->text(), "https://quendral.example/ledora");
    EXPECT_EQ(about->addressLabel->pos(), QPoint(24, 64));
    EXPECT_EQ(about->Label4->text(), "GNU GPL");
    EXPECT_EQ(about->Label4->pos(), QPoint(275, 128));
    EXPECT_TRUE(about->Label4->font().underline());
    EXPECT_EQ(about->ProgramIcon->geometry(), QRect(184, 16, 169, 145));
    EXPECT_EQ(about->ProgramIcon->pixmap().size(), QSize(160, 120));
    EXPECT_TRUE(about->OKButton->isDefault());
    EXPECT_EQ(about->OKButton->geometry(), QRect(151, 156, 75, 25));

    // Shown first, since otherwise isVisible() would be false whether or not the key did anything.
    about->show();
    // The key goes to the window, not to the button, so it is the default button setting that
    // turns it into a press of OK.
    QTest::keyClick(about.get(), Qt::Key_Return);
    EXPECT_FALSE(about->isVisible()) << "Enter presses OK, which closes the window";
}

} // namespace
} // namespace ledora::test
