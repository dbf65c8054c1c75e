// SPDX-License-Identifier: GPL-3.0-or-later
// The export's save dialog, with a file list whose columns show what they hold. It measures text, so on
// Windows it runs where the program's fonts are.
#include "DialogsFixture.h"

#include <QAbstractItemView>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QTreeView>

namespace ledora::test {
namespace {

// Opens the export's save dialog on a temporary folder and, while it is up, checks that the
// columns of the file list are wide enough for their texts yet fit in the list together. The check
// is handed to whileOpen before saveFile opens the dialog, and m_seen tells afterwards that it
// ran.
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
        // The file system model reads the folder in the background, so the rows are waited for:
        // two files and one folder make three.
        ASSERT_TRUE(QTest::qWaitFor([&] { return model->rowCount(view->rootIndex()) == 3; }, 5000));
        QTest::qWait(50);
        // sizeHintForColumn is public in QAbstractItemView but protected in QTreeView, so it is
        // called through the base.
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
