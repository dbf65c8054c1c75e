// SPDX-License-Identifier: GPL-3.0-or-later
#include "DialogsAndOpener.h"

#include "Placement.h"
#include "QtProductTitle.h"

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
#include <QSplitter>
#include <QStyle>
#include <QTimer>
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
// shows, and of a typical text where it shows nothing yet. While the dialog opens (until its folder has
// loaded), room is made for what the columns need beyond the list's width: the dialog is widened, as far
// as the screen has room for it and its frame; where that is not enough, the name column gives up what
// its names do not need, and then the sidebar what it can spare.
class FileListFit final : public QObject
{
public:
    explicit FileListFit(QFileDialog &dialog)
        : QObject(&dialog)
        , m_dialog(dialog)
        , m_view(dialog.findChild<QTreeView *>(QStringLiteral("treeView")))
        , m_splitter(dialog.findChild<QSplitter *>(QStringLiteral("splitter")))
    {
        if (!m_view)
            return;
        const QLocale locale = QLocale::system();
        m_samples = {
            dialog.selectedFiles().isEmpty() ? QString() : QFileInfo(dialog.selectedFiles().constFirst()).fileName(),
            locale.formattedDataSize(1023),
            QMimeDatabase().mimeTypeForName(QStringLiteral("text/csv")).comment(),
            locale.toString(QDateTime(QDate(2026, 12, 28), QTime(22, 58)), QLocale::ShortFormat),
        };
        dialog.installEventFilter(this);
        m_view->viewport()->installEventFilter(this);
        if (auto *model = qobject_cast<QFileSystemModel *>(m_view->model())) {
            // The list takes in its rows as they come; the view lays them out when asked for its sizes.
            connect(model, &QAbstractItemModel::rowsInserted, this, [this] { fit(); });
            connect(model, &QFileSystemModel::directoryLoaded, this, [this] {
                fit();
                // What the loaded rows bring with them (a scroll bar) is laid out before the dialog is
                // left to its user.
                if (m_shown)
                    QTimer::singleShot(0, this, [this] { m_opening = false; });
            });
        }
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == &m_dialog && event->type() == QEvent::Show) {
            m_shown = true;
            fit();
        } else if (m_view && watched == m_view->viewport() && event->type() == QEvent::Resize) {
            fit();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void fit()
    {
        if (m_fitting)
            return;
        m_fitting = true;
        const int needed = fitColumns();
        if (m_shown && m_opening)
            makeRoom(needed);
        m_fitting = false;
    }

    // Widens the columns after the name that are too narrow; the width all columns need.
    int fitColumns()
    {
        QHeaderView *header = m_view->header();
        int total = header->count() > 0 ? header->sectionSize(0) : 0;
        for (int column = 1; column < header->count(); ++column) {
            const int needed = columnNeeds(column);
            if (header->sectionSize(column) < needed)
                header->resizeSection(column, needed);
            // The last column stretches over what is left; it needs only its own width.
            const bool stretched = header->stretchLastSection() && column == header->count() - 1;
            total += stretched ? needed : header->sectionSize(column);
        }
        return total;
    }

    int columnNeeds(int column) const
    {
        const QAbstractItemView *view = m_view;
        int needed = std::max(m_view->header()->sectionSizeHint(column), view->sizeHintForColumn(column));
        if (column < m_samples.size()) {
            const QFontMetrics metrics(m_view->font());
            const int margin
                = 2 * (m_view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_view) + 1) + 4;
            int sample = metrics.horizontalAdvance(m_samples.at(column)) + margin;
            if (column == 0)
                sample += m_view->iconSize().width() + margin;
            needed = std::max(needed, sample);
        }
        return needed;
    }

    void makeRoom(int needed)
    {
        int missing = needed - m_view->viewport()->width();
        if (missing <= 0)
            return;
        int room = missing;
        if (const QScreen *screen = m_dialog.screen()) {
            const int frame = std::max(0, m_dialog.frameGeometry().width() - m_dialog.width());
            room = std::min(room, screen->availableGeometry().width() - frame - m_dialog.width());
        }
        if (room > 0) {
            m_dialog.resize(m_dialog.width() + room, m_dialog.height());
            missing = needed - m_view->viewport()->width();
        }
        QHeaderView *header = m_view->header();
        if (missing > 0 && header->count() > 0) {
            const int cut = std::min(missing, header->sectionSize(0) - columnNeeds(0));
            if (cut > 0) {
                header->resizeSection(0, header->sectionSize(0) - cut);
                missing -= cut;
            }
        }
        if (missing > 0 && m_splitter && m_splitter->count() == 2) {
            QList<int> sizes = m_splitter->sizes();
            const int cut = std::min(missing, sizes.at(0) - m_splitter->widget(0)->minimumSizeHint().width());
            if (cut > 0) {
                sizes[0] -= cut;
                sizes[1] += cut;
                m_splitter->setSizes(sizes);
            }
        }
    }

    QFileDialog &m_dialog;
    QTreeView *m_view;
    QSplitter *m_splitter;
    QStringList m_samples;
    bool m_shown = false;
    bool m_opening = true;
    bool m_fitting = false;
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
