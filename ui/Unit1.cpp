// SPDX-License-Identifier: GPL-3.0-or-later
#include "Unit1.h"

#include "Accessibility.h"
#include "DialogsAndOpener.h"
#include "ErrorBox.h"
#include "Fonts.h"
#include "LocalText.h"
#include "Placement.h"
#include "QtProductTitle.h"
#include "StatusBar.h"
#include "TaskListModel.h"
#include "TaskListView.h"

#include "ledger/Characters.h"
#include "ledger/StampText.h"
#include "ledger/TaskLine.h"
#include "storage/DataFile.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QVBoxLayout>

#include <chrono>
#include <utility>

namespace ledora::ui {
namespace {

constexpr QSize firstOuterSize(454, 329);
constexpr QSize minimumOuterSize(454, 259);
constexpr int headerHeight = 11;
constexpr int listMinimumHeight = 100;
constexpr int statusBarHeight = 26;
constexpr std::size_t activeTaskPanelWidth = 38; // characters of the active line in panel 3
// From a command's first record to its hand-over to the disk: time for the command to end and the window to repaint.
constexpr std::chrono::milliseconds handOverAfter { 20 };

const QString noActiveTask = QStringLiteral("No Active Task");

// The header's words stand over the task line's fields in the shared monospace font.
const QString headerText = QStringLiteral(" Task#  Description                           Minutes  Hours ");

} // namespace

LastUpdateField::LastUpdateField(const TaskClock &clock, QWidget *parent)
    : QWidget(parent)
    , m_clock(clock)
{
    setVisible(false);
    setEnabled(false);
}

QString LastUpdateField::text() const
{
    return fromLocal8Bit(m_clock.stamp());
}

namespace {

// The journal beside the data file where there is a disk for it and the data file's links can be followed.
std::unique_ptr<storage::Journal> journalFor(const TMainForm::Services &services)
{
    if (!services.journalDisk)
        return nullptr;
    const auto path = storage::journalPathFor(storage::dataFileName, services.fileSystem);
    if (!path)
        return nullptr;
    return std::make_unique<storage::Journal>(*path, storage::dataFileName, *services.journalDisk);
}

} // namespace

TMainForm::TMainForm(Services services)
    : m_services(std::move(services))
    , m_ledger(m_services.clock, m_services.settings, m_services.collation)
    , m_journal(journalFor(m_services))
    , m_journalWriter(m_journal ? std::make_unique<storage::JournalWriter>(*m_journal) : nullptr)
    , m_recorder(m_journalWriter ? static_cast<storage::JournalSink &>(*m_journalWriter) : m_noJournal, m_ledger)
{
    buildLayout();
    // The recorder stands between the list and its view, and follows the stamp.
    m_ledger.list().setObserver(&m_recorder);
    m_recorder.setNext(m_model->listObserver());
    m_ledger.setStampObserver(&m_recorder);
    // The records of a command go to the disk together once the command is done and the window repainted, so
    // that the disk's work does not slow the repaint; a minute tick's the same way.
    if (m_journalWriter) {
        m_journalWriter->setWhenTaken([this] {
            QTimer::singleShot(handOverAfter, Qt::PreciseTimer, this, [this] { m_journalWriter->handOver(); });
        });
    }
    FormCreate();
}

bool TMainForm::isPlaced() const
{
    return m_placement->isPlaced();
}

TMainForm::~TMainForm()
{
    endRun();
}

void TMainForm::endRun()
{
    if (std::exchange(m_ended, true))
        return;
    hide();
    // The tray icon goes with the window, also where the process then ends without taking the toolkit down:
    // on Windows an icon left behind stays in the tray until the pointer passes over it.
    for (QSystemTrayIcon *icon : findChildren<QSystemTrayIcon *>())
        icon->hide();
    FormDestroy();
}

void TMainForm::buildLayout()
{
    setWindowTitle(productTitle());
    setFont(sansFont());
    QPalette windowPalette = palette();
    windowPalette.setColor(QPalette::Window, windowPalette.color(QPalette::Button));
    setPalette(windowPalette);

    auto *client = new QWidget(this);
    auto *layout = new QVBoxLayout(client);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    setCentralWidget(client);
    buildActions();
    buildMenus();
    buildCoolBar(layout);

    Label1 = new QLabel(headerText, client);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFont(monospaceFont());
    Label1->setFixedHeight(headerHeight);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    Label1->setAutoFillBackground(true);
    QPalette headerPalette = Label1->palette();
    headerPalette.setColor(QPalette::Window, QColor(0, 128, 128));
    headerPalette.setColor(QPalette::WindowText, headerPalette.color(QPalette::HighlightedText));
    Label1->setPalette(headerPalette);
    layout->addWidget(Label1);

    m_model = new TaskListModel(m_ledger.list(), this);
    ListBox1 = new TaskListView(m_model, client);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setAccessibleName(tr("Tasks"));
    ListBox1->setFont(monospaceFont());
    ListBox1->setMinimumHeight(listMinimumHeight);
    layout->addWidget(ListBox1, 1);
    // The header's text starts where the list's lines do (inside the list's frame and the item's
    // text margin), so that its words stand over the fields at every scale.
    Label1->setIndent(
        ListBox1->frameWidth() + ListBox1->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, ListBox1) + 1);
    connect(ListBox1, &TaskListView::userSelected, this, [this](int row) {
        guarded([&] {
            m_ledger.list().select(row);
            ListBox1Click();
        });
    });

    editLastUpdate = new LastUpdateField(m_ledger, client);
    editLastUpdate->setObjectName(QStringLiteral("editLastUpdate"));

    buildStatusBar(layout);

    Timer1 = new QTimer(this);
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, guardedHandler(this, &TMainForm::Timer1Timer));
    Timer1->start();

    Timer2 = new QTimer(this);
    Timer2->setInterval(60000);
    connect(Timer2, &QTimer::timeout, this, guardedHandler(this, &TMainForm::Timer2Timer));
    Timer2->start();

    m_placement = new Placement(*this, Placement::Sizes { firstOuterSize, minimumOuterSize }, true);
}

void TMainForm::buildStatusBar(QLayout *layout)
{
    using Border = StatusPanel::Border;
    StatusBar1 = new StatusBar(statusBarHeight,
        {
            { 70, Qt::AlignHCenter, Border::Lowered, {} },
            { 70, Qt::AlignHCenter, Border::Lowered, {} },
            { 70, Qt::AlignHCenter, Border::Lowered, {} },
            { 100, Qt::AlignHCenter, Border::None, noActiveTask },
            { 60, Qt::AlignRight, Border::Lowered, QStringLiteral("0") },
            { 60, Qt::AlignRight, Border::Lowered, QStringLiteral("0.00") },
            { 50, Qt::AlignLeft, Border::None, {} },
        },
        centralWidget());
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    // What assistive technology calls the bar and each panel; the last panel shows nothing.
    StatusBar1->setAccessibleName(tr("Status bar"));
    const QString panelNames[]
        = { tr("Time"), tr("Day"), tr("Date"), tr("Active task"), tr("Total minutes"), tr("Total hours"), tr("Blank") };
    for (std::size_t i = 0; i < StatusBar1->panelCount() && i < std::size(panelNames); ++i)
        StatusBar1->panel(i)->setAccessibleName(panelNames[i]);
    layout->addWidget(StatusBar1);
}

void TMainForm::FormCreate()
{
    guarded([this] { Action10Execute(); });
    HideAllToolbars();
}

void TMainForm::ListBox1Click()
{
    m_ledger.startSelectedTask();
    // An open rename panel follows the selection, with the fields' trailing blanks.
    const std::string line = m_ledger.list().GetListItem(m_ledger.list().selection());
    editRenameTask->setText(fromLocal8Bit(GetTaskNum(line)));
    editRenameDesc->setText(fromLocal8Bit(GetTaskName(line)));
    UpdateTaskTime();
    UpdateStatusbar();
}

void TMainForm::UpdateTaskTime()
{
    m_ledger.UpdateTaskTime();
}

void TMainForm::UpdateTotals()
{
    const TaskClock::Totals totals = m_ledger.UpdateTotals();
    StatusBar1->panel(4)->setPanelText(fromLocal8Bit(totals.minutes));
    StatusBar1->panel(5)->setPanelText(fromLocal8Bit(totals.hours));
}

void TMainForm::UpdateAll()
{
    if (!m_ledger.list().hasSelection())
        return;
    UpdateStatusbar();
    UpdateTaskTime();
    UpdateTotals();
}

void TMainForm::Timer2Timer()
{
    UpdateAll();
}

void TMainForm::Action6Execute()
{
    m_ledger.stop();
    UpdateStatusbar();
}

void TMainForm::Timer1Timer()
{
    UpdateTime();
}

void TMainForm::UpdateTime()
{
    const LocalDateTime now = m_services.clock.toLocal(m_services.clock.now());
    StatusBar1->panel(0)->setPanelText(fromLocal8Bit(formatTime(now, m_services.settings)));
    StatusBar1->panel(1)->setPanelText(fromLocal8Bit(weekdayName(now, m_services.settings)));
    StatusBar1->panel(2)->setPanelText(fromLocal8Bit(formatDate(now, m_services.settings)));
}

void TMainForm::UpdateStatusbar()
{
    StatusPanel *panel = StatusBar1->panel(3);
    const TaskList &list = m_ledger.list();
    if (!list.hasSelection()) {
        panel->setPanelAlignment(Qt::AlignHCenter);
        panel->setPanelText(noActiveTask);
        panel->setBorder(StatusPanel::Border::None);
        return;
    }
    panel->setPanelText(fromLocal8Bit(leftJustified(list.item(list.selection()), activeTaskPanelWidth)));
    panel->setPanelAlignment(Qt::AlignLeft);
    panel->setBorder(StatusPanel::Border::Lowered);
}

void TMainForm::MessageBox(const QString &text)
{
    m_services.dialogs.information(this, text);
}

// Closing is never refused and runs no handler: it asks the message loop to end, and the
// window stays on screen until the shutdown hides it.
void TMainForm::closeEvent(QCloseEvent *event)
{
    event->ignore();
    QCoreApplication::quit();
}

void TMainForm::Action4Execute()
{
    close();
}

void TMainForm::setCompanions(TAboutBox *aboutBox, TOptionsBox *optionsBox)
{
    m_aboutBox = aboutBox;
    m_optionsBox = optionsBox;
}

} // namespace ledora::ui
