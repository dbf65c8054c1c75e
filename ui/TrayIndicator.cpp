// SPDX-License-Identifier: GPL-3.0-or-later
#include "TrayIndicator.h"

#include "Accessibility.h"
#include "LocalText.h"
#include "Pictures.h"
#include "QtProductTitle.h"
#include "StatusBar.h"
#include "TaskListModel.h"
#include "TaskListView.h"
#include "Unit1.h"

#include "ledger/Characters.h"
#include "ledger/TaskLine.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QToolTip>
#include <QWindow>

namespace ledora::ui {
namespace {

constexpr int startUpFallbackMilliseconds = 2000;
// How often the desktop is asked for a tray while it has none.
constexpr int trayLookMilliseconds = 2000;

// A menu caption that shows its text as it stands: an ampersand is no access key.
QString menuText(const QString &text)
{
    QString escaped = text;
    return escaped.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

// The number and the description of a task line, trimmed, as the menu and the tooltip name it.
QString taskName(std::string_view line)
{
    return fromLocal8Bit(GetTaskNum(line)).trimmed() + QLatin1Char(' ') + fromLocal8Bit(GetTaskName(line)).trimmed();
}

// Waits until the main window is on the screen (its first exposure, after which it paints), then
// puts the indicator up once the desktop has a tray: at once, or when a tray host comes later (a
// panel that starts after the program, or restarts without one for a while); goes once it has. Once
// the indicator is up, the toolkit follows the host itself: an XEmbed tray that restarts docks the
// icon again, and a StatusNotifierItem watcher that restarts is told of the item again.
class TrayStarter final : public QObject
{
public:
    explicit TrayStarter(TMainForm &form)
        : QObject(&form)
        , m_form(form)
        , m_watched(form.windowHandle() ? static_cast<QObject *>(form.windowHandle()) : &form)
    {
        m_watched->installEventFilter(this);
        QTimer::singleShot(startUpFallbackMilliseconds, this, [this] { start(); });
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_watched && (event->type() == QEvent::Expose || event->type() == QEvent::Paint))
            QTimer::singleShot(0, this, [this] { start(); });
        return false;
    }

private:
    void start()
    {
        if (m_started)
            return;
        m_started = true;
        m_watched->removeEventFilter(this);
        lookForTray();
        if (!m_indicatorUp) {
            auto *look = new QTimer(this);
            connect(look, &QTimer::timeout, this, &TrayStarter::lookForTray);
            look->start(trayLookMilliseconds);
        }
    }

    void lookForTray()
    {
        if (m_indicatorUp || !QSystemTrayIcon::isSystemTrayAvailable())
            return;
        m_indicatorUp = true;
        // The StatusNotifierItem's title is the application's name, as the toolkit has it: the product title.
        // It is set only now, once the toolkit's windows have taken their class from the name they had.
        QCoreApplication::setApplicationName(productTitle());
        new TrayIndicator(m_form);
        deleteLater();
    }

    TMainForm &m_form;
    QObject *m_watched;
    bool m_started = false;
    bool m_indicatorUp = false;
};

} // namespace

void TrayIndicator::showAfterStartUp(TMainForm &form)
{
    new TrayStarter(form);
}

TrayIndicator::TrayIndicator(TMainForm &form)
    : QObject(&form)
    , m_form(form)
    , m_icon(new QSystemTrayIcon(this))
    , m_menu(new QMenu)
    , m_pending(new QTimer(this))
    , m_runningPicture(trayPicture(true))
    , m_stoppedPicture(trayPicture(false))
{
    setObjectName(QStringLiteral("TrayIndicator"));
    m_menu->setObjectName(QStringLiteral("TrayMenu"));
    m_tasksEnd = m_menu->addSeparator();
    m_stop = m_menu->addAction(tr("&Stop the Clock"));
    m_stop->setObjectName(QStringLiteral("TrayStop"));
    describeMenuItem(m_stop, form.Action6->toolTip());
    QAction *show = m_menu->addAction(tr("S&how %1").arg(productTitle()));
    show->setObjectName(QStringLiteral("TrayShow"));
    m_menu->addSeparator();
    m_quit = m_menu->addAction(tr("&Quit"));
    m_quit->setObjectName(QStringLiteral("TrayQuit"));
    describeMenuItem(m_quit, form.Action4->toolTip());

    // The items run what the window runs, and like the window take no command while one of its
    // modal windows is open; that window is brought forward instead.
    connect(m_stop, &QAction::triggered, this, [this] {
        if (!QApplication::activeModalWidget())
            m_form.Action6->trigger();
        else
            showMainWindow();
    });
    connect(show, &QAction::triggered, this, &TrayIndicator::showMainWindow);
    connect(m_quit, &QAction::triggered, this, [this] {
        if (!QApplication::activeModalWidget())
            m_form.Action4->trigger();
        else
            showMainWindow();
    });
    connect(m_menu, &QMenu::aboutToShow, this, &TrayIndicator::enableForModalWindows);
    m_icon->setContextMenu(m_menu);
    connect(m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
            showMainWindow();
    });

    m_pending->setSingleShot(true);
    m_pending->setInterval(0);
    connect(m_pending, &QTimer::timeout, this, &TrayIndicator::refresh);
    QAbstractItemModel *model = form.ListBox1->model();
    connect(model, &QAbstractItemModel::dataChanged, this, &TrayIndicator::scheduleRefresh);
    connect(model, &QAbstractItemModel::rowsInserted, this, &TrayIndicator::scheduleRefresh);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &TrayIndicator::scheduleRefresh);
    connect(model, &QAbstractItemModel::modelReset, this, &TrayIndicator::scheduleRefresh);
    connect(model, &QAbstractItemModel::layoutChanged, this, &TrayIndicator::scheduleRefresh);
    if (auto *tasks = qobject_cast<TaskListModel *>(model))
        connect(tasks, &TaskListModel::listSelectionChanged, this, &TrayIndicator::scheduleRefresh);
    // The minute tick rewrites the totals also when no line changes.
    connect(form.Timer2, &QTimer::timeout, this, &TrayIndicator::scheduleRefresh);
    for (QAction *action : form.actions())
        connect(action, &QAction::triggered, this, &TrayIndicator::scheduleRefresh);
    // The tray goes with the message loop, before the windows do.
    connect(qApp, &QCoreApplication::aboutToQuit, m_icon, &QSystemTrayIcon::hide);

    refresh();
    m_icon->show();
    openMenuOnRelease();
}

// In the XEmbed tray, Qt opens the menu on the right button's press, so that the release goes to the
// menu; once the menu has closed by a key, the toolkit still takes the button for held down and
// swallows the next press, and every other right click brings no menu. There the menu opens on the
// release instead, when the click is over. (A StatusNotifierItem host shows the menu itself.)
void TrayIndicator::openMenuOnRelease()
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->objectName() != QLatin1String("QSystemTrayIconSys"))
            continue;
        m_icon->setContextMenu(nullptr);
        m_embedded = window;
        window->installEventFilter(this);
        m_toolTipWakeUp = new QTimer(this);
        m_toolTipWakeUp->setSingleShot(true);
        connect(m_toolTipWakeUp, &QTimer::timeout, this, [this] {
            const QPoint pointer = QCursor::pos();
            if (m_embedded && m_embedded->rect().contains(m_embedded->mapFromGlobal(pointer)) && !m_menu->isVisible())
                QToolTip::showText(pointer, m_icon->toolTip(), m_embedded);
        });
        return;
    }
}

// The tooltip comes a moment after the pointer enters the icon, also where the icon is told of the
// pointer's coming but not of its moves (the XEmbed tray, once a menu has been open), which is all
// the toolkit's own tooltips wait for.
bool TrayIndicator::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_embedded && event->type() == QEvent::Enter)
        m_toolTipWakeUp->start(m_embedded->style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay, nullptr, m_embedded));
    if (watched == m_embedded && event->type() == QEvent::Leave)
        m_toolTipWakeUp->stop();
    if (watched == m_embedded && event->type() == QEvent::MouseButtonRelease) {
        const auto *release = static_cast<QMouseEvent *>(event);
        if (release->button() == Qt::RightButton && m_embedded->rect().contains(release->position().toPoint()))
            m_menu->popup(release->globalPosition().toPoint());
    }
    return QObject::eventFilter(watched, event);
}

TrayIndicator::~TrayIndicator()
{
    delete m_menu;
}

void TrayIndicator::scheduleRefresh()
{
    m_pending->start();
}

void TrayIndicator::refresh()
{
    m_pending->stop();
    // The picture is handed to the tray only when it changes: the tray draws it anew each time.
    const bool running = m_form.ledger().list().hasSelection();
    if (running != m_running || m_icon->icon().isNull())
        m_icon->setIcon(running ? m_runningPicture : m_stoppedPicture);
    m_running = running;
    const QString tip = toolTipText();
    if (m_icon->toolTip() != tip)
        m_icon->setToolTip(tip);
    updateTaskItems();
}

QString TrayIndicator::toolTipText() const
{
    const TaskList &list = m_form.ledger().list();
    if (!list.hasSelection())
        return tr("No Active Task");
    const std::string_view line = list.item(list.selection());
    return tr("%1: %2 minutes\nTotal: %3 minutes, %4 hours")
        .arg(taskName(line), fromLocal8Bit(shownValue(minutesField(line))), m_form.StatusBar1->panel(4)->text(),
            m_form.StatusBar1->panel(5)->text());
}

// The tasks' items are made anew only when the tasks themselves change, so that a menu open at a
// minute tick stays as it is.
void TrayIndicator::updateTaskItems()
{
    const TaskList &list = m_form.ledger().list();
    QStringList names;
    for (std::size_t row = 0; row < list.count(); ++row)
        names.append(menuText(taskName(list.item(static_cast<std::int64_t>(row)))));
    bool same = names.size() == static_cast<qsizetype>(m_taskItems.size());
    for (qsizetype i = 0; same && i < names.size(); ++i)
        same = m_taskItems[static_cast<std::size_t>(i)]->text() == names[i];
    if (!same) {
        for (QAction *item : m_taskItems)
            delete item;
        m_taskItems.clear();
        for (qsizetype row = 0; row < names.size(); ++row) {
            auto *item = new QAction(names[row], m_menu);
            item->setCheckable(true);
            m_menu->insertAction(m_tasksEnd, item);
            // Choosing a task is a click on its line: the same report of the user's selection.
            connect(item, &QAction::triggered, this, [this, row] {
                if (QApplication::activeModalWidget()) {
                    showMainWindow();
                    refresh();
                    return;
                }
                if (row < static_cast<qsizetype>(m_form.ledger().list().count()))
                    Q_EMIT m_form.ListBox1->userSelected(static_cast<int>(row));
                scheduleRefresh();
            });
            m_taskItems.push_back(item);
        }
    }
    for (std::size_t row = 0; row < m_taskItems.size(); ++row)
        m_taskItems[row]->setChecked(list.hasSelection() && static_cast<std::size_t>(list.selection()) == row);
    m_tasksEnd->setVisible(!m_taskItems.empty());
}

void TrayIndicator::enableForModalWindows()
{
    // The icon's tooltip gives way to its menu.
    QToolTip::hideText();
    const bool free = QApplication::activeModalWidget() == nullptr;
    for (QAction *item : m_taskItems)
        item->setEnabled(free);
    m_stop->setEnabled(free);
    m_quit->setEnabled(free);
}

void TrayIndicator::showMainWindow()
{
    if (m_form.windowState() & Qt::WindowMinimized)
        m_form.setWindowState(m_form.windowState() & ~Qt::WindowMinimized);
    m_form.show();
    m_form.raise();
    m_form.activateWindow();
    if (QWidget *modal = QApplication::activeModalWidget(); modal && modal != &m_form) {
        modal->raise();
        modal->activateWindow();
    }
}

} // namespace ledora::ui
