// SPDX-License-Identifier: GPL-3.0-or-later
#include "MainFormFixture.h"

#include "ledger/TaskLine.h"
#include "ui/Accessibility.h"
#include "ui/LDAbout.h"
#include "ui/StatusBar.h"
#include "ui/TaskListView.h"

#include <QAccessible>
#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

namespace ledora::test {
namespace {

using ui::nameFromLabel;
using ui::withoutAccessKey;

// Opens the main form on a small data file and questions its widgets through Qt's accessibility
// interfaces, as a screen reader would: role, name, description, text, and the actions and row
// selection it can trigger. Tests of the form call start() first, since the form they look at is
// made there.
class AccessibilityTest : public MainFormTest
{
protected:
    // Writes two tasks, then the index of the active one, then the time of the last update. The
    // index counts from 0, so 1 makes B200 active; -1 means no active task and leaves the time
    // line empty.
    void start(int active)
    {
        writeDataFile(MakeListItem("A100", "Design review", "90", "1.50") + "\r\n"
            + MakeListItem("B200", "Customer support", "45", "0.75") + "\r\n" + std::to_string(active) + "\r\n"
            + (active >= 0 ? "12/20/26 14:05:09" : "") + "\r\n");
        create().show();
    }

    // Qt keeps and owns the interface it returns, so callers do not delete it.
    static QAccessibleInterface *of(QObject *object) { return QAccessible::queryAccessibleInterface(object); }
    static QString name(QObject *object) { return of(object)->text(QAccessible::Name); }
    static QString shownText(QObject *object)
    {
        QAccessibleTextInterface *text = of(object)->textInterface();
        return text ? text->text(0, text->characterCount()) : QStringLiteral("<no text interface>");
    }
};

TEST(AccessibleNames, AreCaptionsWithoutTheAccessKeyAndLabelsWithoutTheirColon)
{
    // Each row gives a caption, the caption without its access key, and the name made from it as a
    // label. A doubled "&&" stands for one real "&", and a lone "&" at the end is dropped.
    // Removing the key keeps surrounding blanks; the label name loses them along with the colon.
    const struct
    {
        const char *caption;
        const char *withoutKey;
        const char *fromLabel;
    } cases[] = {
        { "&Add Task", "Add Task", "Add Task" },
        { "&About...", "About...", "About..." },
        { "Adjust &Time", "Adjust Time", "Adjust Time" },
        { "Salt && Pepper", "Salt & Pepper", "Salt & Pepper" },
        { "Task Number: ", "Task Number: ", "Task Number" },
        { "    Description: ", "    Description: ", "Description" },
        { "Quotes:", "Quotes:", "Quotes" },
        { "Trailing &", "Trailing ", "Trailing" },
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.caption);
        EXPECT_EQ(withoutAccessKey(QString::fromUtf8(row.caption)), QString::fromUtf8(row.withoutKey));
        EXPECT_EQ(nameFromLabel(QString::fromUtf8(row.caption)), QString::fromUtf8(row.fromLabel));
    }
}

TEST_F(AccessibilityTest, StatusPanelsAreNamedTextsOfTheStatusBar)
{
    start(1);
    const QStringList names { "Time", "Day", "Date", "Active task", "Total minutes", "Total hours", "Blank" };
    // Asserted rather than expected, because the loop below indexes names by panel number.
    ASSERT_EQ(form->StatusBar1->panelCount(), static_cast<std::size_t>(names.size()));
    EXPECT_EQ(of(form->StatusBar1)->role(), QAccessible::StatusBar);
    for (std::size_t i = 0; i < form->StatusBar1->panelCount(); ++i) {
        SCOPED_TRACE(i);
        QObject *panel = form->StatusBar1->panel(i);
        EXPECT_EQ(of(panel)->role(), QAccessible::StaticText);
        EXPECT_EQ(name(panel), names[static_cast<qsizetype>(i)]);
        EXPECT_EQ(shownText(panel), form->StatusBar1->panel(i)->text());
    }
    // Panel 3 is the active task, B200 through start(1). The padding blanks belong to the expected
    // text.
    EXPECT_EQ(shownText(form->StatusBar1->panel(3)), " B200   Customer support              ");
    EXPECT_EQ(name(form->ListBox1), "Tasks");
}

TEST_F(AccessibilityTest, ToolButtonsAndMenuItemsAreNamedByCaptionAndDescribedByTooltip)
{
    start(-1);
    const auto *quit = form->ToolBar1->findChild<QToolButton *>("btnExit");
    ASSERT_NE(quit, nullptr);
    EXPECT_EQ(name(const_cast<QToolButton *>(quit)), "Quit");
    EXPECT_EQ(of(const_cast<QToolButton *>(quit))->text(QAccessible::Description), "Quit Ledora");
    auto *about = form->ToolBar1->findChild<QToolButton *>("btnHelp");
    EXPECT_EQ(name(about), "About...");
    // A sweep over the whole tool bar, so that a button added later without a name fails here,
    // reported by its object name.
    for (QToolButton *button : form->ToolBar1->findChildren<QToolButton *>())
        EXPECT_FALSE(name(button).isEmpty()) << button->objectName().toStdString();

    QAccessibleInterface *menu = of(form->Edit1);
    ASSERT_NE(menu, nullptr);
    QStringList items;
    for (int i = 0; i < menu->childCount(); ++i) {
        QAccessibleInterface *item = menu->child(i);
        // Children with another role, such as separators, are left out of the comparison.
        if (item->role() == QAccessible::MenuItem)
            items << item->text(QAccessible::Name) + "|" + item->text(QAccessible::Description);
    }
    // The order counts as well as the texts. Reset All Times is the one item here whose
    // description differs from its name.
    EXPECT_EQ(items,
        (QStringList { "Stop the Clock|Stop the Clock", "Adjust Time|Adjust Time",
            "Reset All Times|Reset All Times to Zero", "Add Task|Add Task", "Delete Task|Delete Task",
            "Rename Task|Rename Task" }));
}

TEST_F(AccessibilityTest, PressingAMenuItemRunsItsCommandOnceTheRequestIsAnswered)
{
    start(-1);
    QAccessibleInterface *menu = of(form->Edit1);
    QAccessibleInterface *addTask = nullptr;
    for (int i = 0; i < menu->childCount(); ++i)
        if (menu->child(i)->text(QAccessible::Name) == "Add Task")
            addTask = menu->child(i);
    // Both assertions stop the test before a null pointer would be used below.
    ASSERT_NE(addTask, nullptr);
    ASSERT_NE(addTask->actionInterface(), nullptr);
    addTask->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // Checked before the event loop runs again: doAction must return with the command still
    // pending. QTRY_VERIFY then processes events until the panel shows or its timeout ends.
    EXPECT_FALSE(form->tbAdd->isVisible()) << "not yet: the request is answered first";
    QTRY_VERIFY(form->tbAdd->isVisible());
}

TEST_F(AccessibilityTest, FieldsAreNamedAfterTheirLabels)
{
    start(-1);
    EXPECT_EQ(name(form->editAddTask), "Task Number");
    EXPECT_EQ(name(form->editAddDesc), "Description");
    // The add and rename fields share the same names, as each is named after its own label.
    EXPECT_EQ(name(form->editRenameTask), "Task Number");
    EXPECT_EQ(name(form->editRenameDesc), "Description");
    EXPECT_EQ(name(form->editAdjust), "Adjustment");
}

TEST_F(AccessibilityTest, TheAboutWindowsLinksAreLinksThatClickWhenPressed)
{
    start(-1);
    ui::TAboutBox about(dialogs);
    for (ui::LinkLabel *link : { about.addressLabel, about.Label4 }) {
        SCOPED_TRACE(link->text().toStdString());
        EXPECT_EQ(of(link)->role(), QAccessible::Link);
        EXPECT_EQ(name(link), link->text());
        ASSERT_NE(of(link)->actionInterface(), nullptr);
    }
    // Only the licence link is pressed, and the list is compared as a whole, so a second opening
    // seen by then would fail too. The press takes effect later, hence the retrying comparison.
    of(about.Label4)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QTRY_COMPARE(dialogs.opened, QStringList { "License.txt" });
}

TEST_F(AccessibilityTest, ARowSelectedThroughAssistiveTechnologyStartsItsTask)
{
    start(-1);
    QAccessibleInterface *list = of(form->ListBox1);
    ASSERT_NE(list->tableInterface(), nullptr);
    // Rows count from 0, so this is B200, the second task.
    ASSERT_TRUE(list->tableInterface()->selectRow(1));
    QTRY_COMPARE(form->ledger().list().selection(), 1);
    EXPECT_EQ(panel(3), " B200   Customer support              ");
    // With start(-1) the data file held no time, so this text cannot have been read from it.
    EXPECT_EQ(form->editLastUpdate->text(), "12/20/26 14:05:09");
}

TEST_F(AccessibilityTest, DeletingTheActiveTaskSelectsNoOtherThroughTheView)
{
    start(1);
    form->Action2Execute();
    form->btnTBDelete->click();
    // The event loop has to run for a while so that a selection the view might pass on late can
    // arrive. A retrying comparison would not do, since it succeeds at once if the selection is
    // already -1.
    QTest::qWait(20);
    // A100 is still in the list, and it must not become the active task just because its neighbour
    // went away.
    EXPECT_EQ(form->ledger().list().selection(), -1);
    EXPECT_EQ(form->ledger().state(), TaskClock::State::Held);
}

} // namespace
} // namespace ledora::test
