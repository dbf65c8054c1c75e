// SPDX-License-Identifier: GPL-3.0-or-later
#include "DialogsAndOpener.h"

#include "Placement.h"
#include "ProductTitle.h"

#include <QClipboard>
#include <QDateTime>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLocale>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QScreen>
#include <QStyle>
#include <QTreeView>
#include <QUrl>

#include <algorithm>

namespace ledora::ui {
namespace {

bool isAddress(const QString &target)
{
    return target.startsWith(QLatin1String("http://")) || target.startsWith(QLatin1String("https://"))
        || target.startsWith(QLatin1String("mailto:"));
}

// A message box whose Ctrl+C copies its caption and text, as the system's message boxes on Windows do, so
// that a file name it gives can be pasted elsewhere.
class CopyableMessageBox final : public QMessageBox
{
public:
    using QMessageBox::QMessageBox;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->matches(QKeySequence::Copy)) {
            QGuiApplication::clipboard()->setText(windowTitle() + QLatin1Char('\n') + text() + QLatin1Char('\n'));
            return;
        }
        QMessageBox::keyPressEvent(event);
    }
};

// The save dialog's file list sizes its detail columns for texts of its own choosing ("128.88 GB"),
// not for what it shows ("205 bytes"), which it then cuts. Each column gets the width of what it
// shows, and of a typical text where it shows nothing yet; as the dialog opens, it is widened by
// what the columns need beyond its list's width.
class FileListFit final : public QObject
{
public:
    explicit FileListFit(QFileDialog &dialog)
        : QObject(&dialog)
        , m_dialog(dialog)
        , m_view(dialog.findChild<QTreeView *>(QStringLiteral("treeView")))
    {
        if (!m_view)
            return;
        const QLocale locale = QLocale::system();
        m_samples = {
            QString(),
            locale.formattedDataSize(1023),
            QMimeDatabase().mimeTypeForName(QStringLiteral("text/csv")).comment(),
            locale.toString(QDateTime(QDate(2026, 12, 28), QTime(22, 58)), QLocale::ShortFormat),
        };
        dialog.installEventFilter(this);
        if (auto *model = qobject_cast<QFileSystemModel *>(m_view->model()))
            connect(model, &QFileSystemModel::directoryLoaded, this, [this] { fitColumns(); });
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == &m_dialog && event->type() == QEvent::Show) {
            const int needed = fitColumns();
            const int missing = needed - m_view->viewport()->width();
            if (missing > 0) {
                int width = m_dialog.width() + missing;
                if (const QScreen *screen = m_dialog.screen())
                    width = std::min(width, screen->availableGeometry().width());
                m_dialog.resize(width, m_dialog.height());
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    // Widens the columns after the name that are too narrow; the width all columns need.
    int fitColumns()
    {
        QHeaderView *header = m_view->header();
        const QFontMetrics metrics(m_view->font());
        const int margin = 2 * (m_view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_view) + 1) + 4;
        int total = header->count() > 0 ? header->sectionSize(0) : 0;
        for (int column = 1; column < header->count(); ++column) {
            const QAbstractItemView *view = m_view;
            int needed = std::max(header->sectionSizeHint(column), view->sizeHintForColumn(column));
            if (column < m_samples.size())
                needed = std::max(needed, metrics.horizontalAdvance(m_samples.at(column)) + margin);
            if (header->sectionSize(column) < needed)
                header->resizeSection(column, needed);
            // The last column stretches over what is left; it needs only its own width.
            const bool stretched = header->stretchLastSection() && column == header->count() - 1;
            total += stretched ? needed : header->sectionSize(column);
        }
        return total;
    }

    QFileDialog &m_dialog;
    QTreeView *m_view;
    QStringList m_samples;
};

} // namespace

bool openHelpDocument(DialogsAndOpener &dialogs, QWidget *owner, const QString &fileName)
{
    const QString document = QDir::toNativeSeparators(QStringLiteral("docs/") + fileName);
    if (!QFileInfo(document).isFile())
        return false;
    dialogs.open(owner, document);
    return true;
}

void QtDialogsAndOpener::information(QWidget *owner, const QString &text)
{
    CopyableMessageBox box(QMessageBox::Information, QStringLiteral("Information"), text, QMessageBox::Ok, owner);
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Ok);
    // Owned by the window, but standing at the centre of the screen rather than over its owner.
    new Placement(box, std::nullopt, false);
    box.exec();
}

void QtDialogsAndOpener::error(const QString &text)
{
    // Owned by the application, not by a window: it also shows before any window exists.
    CopyableMessageBox box(QMessageBox::Critical, productTitle(), text, QMessageBox::Ok);
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Ok);
    box.exec();
}

void QtDialogsAndOpener::showModal(QDialog &window)
{
    window.exec();
}

std::optional<QString> QtDialogsAndOpener::saveFile(QWidget *owner, const SaveFileRequest &request)
{
    const auto bar = request.fileType.indexOf(QLatin1Char('|'));
    const QString filter
        = request.fileType.left(bar) + QStringLiteral(" (") + request.fileType.mid(bar + 1) + QLatin1Char(')');
    QFileDialog dialog(owner, request.title, request.startFolder, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(request.defaultExtension);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setSizeGripEnabled(true);
    dialog.selectFile(request.proposedName);
    new FileListFit(dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

// The desktop's opener, never a command line: no name or address can become a command.
void QtDialogsAndOpener::open(QWidget *, const QString &target)
{
    const QUrl url = isAddress(target) ? QUrl(target, QUrl::TolerantMode)
                                       : QUrl::fromLocalFile(QDir::current().absoluteFilePath(target));
    QDesktopServices::openUrl(url);
}

} // namespace ledora::ui
