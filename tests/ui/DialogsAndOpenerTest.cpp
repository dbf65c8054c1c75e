// SPDX-License-Identifier: GPL-3.0-or-later
// The real information box and save dialog, driven from inside their own modal loops.
#include "support/TempDir.h"

#include "ui/DialogsAndOpener.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QMessageBox>
#include <QScreen>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <gtest/gtest.h>

#include <functional>

namespace ledora::test {
namespace {

class DialogsTest : public testing::Test
{
protected:
    DialogsTest()
    {
        // The save dialog keeps its state in the user's settings; here in the test's folder.
        const QString settings = QString::fromStdString((dir / "settings").string());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings);
    }

    // Runs `check` on the modal window of the given kind once it is open, then closes it.
    template<typename Window> void whileOpen(std::function<void(Window &)> check)
    {
        QTimer::singleShot(0, [this, check] {
            Window *window = nullptr;
            if (QTest::qWaitFor([&] { return (window = qobject_cast<Window *>(QApplication::activeModalWidget())); })) {
                m_seen = true;
                check(*window);
                window->reject();
            }
        });
    }

    TempDir dir;
    ui::QtDialogsAndOpener dialogs;
    bool m_seen = false;
};

TEST_F(DialogsTest, TheInformationBoxStandsAtTheCentreOfTheScreenNotOverItsOwner)
{
    QWidget owner;
    owner.setGeometry(10, 10, 200, 100);
    owner.show();
    const QRect screen = QGuiApplication::primaryScreen()->virtualGeometry();
    whileOpen<QMessageBox>([&](QMessageBox &box) {
        const auto centred = [&] {
            const QRect outer = box.frameGeometry();
            return outer.topLeft()
                == screen.topLeft()
                + QPoint((screen.width() - outer.width()) / 2, (screen.height() - outer.height()) / 2);
        };
        EXPECT_TRUE(QTest::qWaitFor(centred, 1000)) << "at " << box.x() << ", " << box.y();
        EXPECT_EQ(box.parentWidget(), &owner) << "the box is still the window's";
    });
    dialogs.information(&owner, QStringLiteral("Please select the task you want to rename."));
    EXPECT_TRUE(m_seen);
}

TEST_F(DialogsTest, TheExportDialogOpensWideEnoughForTheColumnsOfItsFileList)
{
    TempDir::write(dir / "20260310.csv", std::string(205, 'x'));
    TempDir::write(dir / "20260311.csv", std::string(1023, 'x'));
    std::filesystem::create_directories(dir / "exports");
    const QString folder = QString::fromStdString(dir.path().string());
    whileOpen<QFileDialog>([&](QFileDialog &dialog) {
        auto *view = dialog.findChild<QTreeView *>(QStringLiteral("treeView"));
        ASSERT_TRUE(view);
        auto *model = qobject_cast<QFileSystemModel *>(view->model());
        ASSERT_TRUE(model);
        ASSERT_TRUE(QTest::qWaitFor([&] { return model->rowCount(view->rootIndex()) == 3; }, 5000));
        QTest::qWait(50);
        const QAbstractItemView &items = *view;
        QHeaderView *header = view->header();
        for (int column = 1; column < header->count(); ++column) {
            SCOPED_TRACE(model->headerData(column, Qt::Horizontal).toString().toStdString());
            EXPECT_GE(header->sectionSize(column), items.sizeHintForColumn(column)) << "the column cuts its texts";
        }
        EXPECT_LE(header->length(), view->viewport()->width()) << "the columns run past the list";
    });
    const auto chosen = dialogs.saveFile(nullptr,
        { QStringLiteral("Quendral Ledora - Export to CSV"), QStringLiteral("Comma Separated Variable|*.csv"),
            QStringLiteral("csv"), QStringLiteral("20260312.csv"), folder });
    EXPECT_TRUE(m_seen);
    EXPECT_FALSE(chosen);
}

} // namespace
} // namespace ledora::test
