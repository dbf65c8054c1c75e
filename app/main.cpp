// SPDX-License-Identifier: GPL-3.0-or-later
// The program's entry: the single-instance test and hand-over, the order of start-up,
// the message loop and the shutdown. No command-line argument is read and the exit code is 0.

#include "app/DataFileClaim.h"
#include "app/DesktopClaim.h"
#include "app/DisplayServer.h"
#include "app/StartUpShow.h"
#include "app/StartUpWarming.h"
#ifdef _WIN32
#include "app/SessionEnd.h"
#else
#include "app/DisplayLoss.h"
#include "app/ShutdownSignals.h"
#endif

#include "storage/DataFile.h"
#include "storage/FileSystem.h"
#include "storage/JournalDisk.h"
#include "storage/KeptFiles.h"
#include "storage/LockFiles.h"
#include "ui/DialogsAndOpener.h"
#include "ui/ErrorBox.h"
#include "ui/LDAbout.h"
#include "ui/LDOptions.h"
#include "ui/LocalText.h"
#include "ui/QtCollation.h"
#include "ui/QtRegionalSettings.h"
#include "ui/SystemClock.h"
#include "ui/TrayIndicator.h"
#include "ui/Unit1.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QLocale>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <memory>
#include <utility>
#include <vector>

namespace {

// The last net for a failure that leaves an event handler the handlers' own guard does not cover.
class LedoraApplication final : public QApplication
{
public:
    using QApplication::QApplication;

    bool notify(QObject *receiver, QEvent *event) override
    {
        try {
            return QApplication::notify(receiver, event);
        } catch (const std::exception &failure) {
            ledora::ui::ErrorBox::show(failure.what());
        }
        return false;
    }
};

// From this size on, the data file is read ahead on a thread of its own.
constexpr std::uintmax_t readAheadFrom = 256 * 1024;

// The main window while the message loop runs, for the saves of a run that ends from outside.
ledora::ui::TMainForm *runningForm = nullptr;
// Until the three windows exist.
bool startingUp = true;
// The main window from the end of the start-up until the shutdown's save is over.
ledora::ui::TMainForm *formOfTheRun = nullptr;
// The data file's lock while it is held, so that a run ended from outside gives it up after its save, rather
// than leaving it to be found stale (which a copy on another host waits a day for).
ledora::app::DataFileClaim *claimOfTheRun = nullptr;

// After the last save of a run that ends from outside.
void releaseDataFile()
{
    if (ledora::app::DataFileClaim *claim = std::exchange(claimOfTheRun, nullptr))
        claim->release();
}

// Saves the run without showing anything; used when the session ends under Windows, which may end the
// process before the message loop does.
void saveRunningForm()
{
    ledora::ui::TMainForm *form = runningForm;
    // While a box of the start-up is open, the main window is still being made: it is found among the windows.
    if (!form && startingUp) {
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (auto *created = qobject_cast<ledora::ui::TMainForm *>(window))
                form = created;
        }
    }
    if (form)
        form->saveWithoutDisplay();
}

// The display can go away without a word (a session that ends without a session manager, a
// crash of the X server); the toolkit then ends the process from inside the message loop. The
// run is saved all the same, and the exit code stays 0.
void saveWhenEndedFromOutside()
{
    if (!runningForm)
        return;
    saveRunningForm();
    releaseDataFile();
    std::_Exit(0);
}

#ifndef _WIN32
// The Wayland compositor has gone (DisplayLoss): the run is saved as at its end, whether the message loop still
// runs or the shutdown had begun. During the start-up, only once the main window's load is over, which it is
// while a box of the start-up is open.
void saveWhenDisplayLost()
{
    if (formOfTheRun)
        formOfTheRun->saveWithoutDisplay();
    else if (startingUp && QApplication::activeModalWidget())
        saveRunningForm();
    else
        return;
    releaseDataFile();
}
#endif

// The information box of a start that finds what earlier runs kept aside, naming every such file, so that the
// user is never left with an empty list and no hint where the tasks went.
QString keptFilesNotice(const std::vector<ledora::storage::KeptFile> &files)
{
    using ledora::storage::KeptKind;
    QString text = QStringLiteral("Files that earlier runs of Quendral Ledora kept, so that no tasks were lost:\n");
    for (const auto &file : files) {
        const QString name = ledora::ui::fromLocal8Bit(ledora::storage::pathText(std::filesystem::absolute(file.path)));
        QString why;
        switch (file.kind) {
        case KeptKind::Unsaved:
            why = QStringLiteral("the tasks of a run whose save at its end failed");
            break;
        case KeptKind::Unread:
            why = QStringLiteral("a data file that could not be loaded");
            break;
        case KeptKind::Changed:
            why = QStringLiteral("a data file that another program had changed");
            break;
        case KeptKind::UnmatchedJournal:
            why = QStringLiteral("the changes of a run that did not end, made to another version of lddata.txt");
            break;
        }
        text += QStringLiteral("\n%1 (%2)").arg(name, why);
    }
    // Putting a kept file in place of lddata.txt would drop every task that lddata.txt holds now: the advice
    // says so, and what to do instead.
    text += QStringLiteral("\n\nTo go on with tasks of one of them, copy those tasks into lddata.txt while Quendral "
                           "Ledora is not running. Do not put the kept file in place of lddata.txt unless you mean "
                           "to: the tasks now in lddata.txt would be lost. Once a file is no longer needed, delete "
                           "it; this message then no longer names it.");
    return text;
}

// On a Wayland desktop the program runs through XWayland where there is an X display, as it long has, and
// natively on the compositor where there is none; a platform the user chose stays.
void choosePlatform()
{
    const std::string_view platform = ledora::app::platformToChoose(qgetenv("QT_QPA_PLATFORM").toStdString(),
        qgetenv("WAYLAND_DISPLAY").toStdString(), qgetenv("DISPLAY").toStdString());
    if (!platform.empty())
        qputenv("QT_QPA_PLATFORM", QByteArray(platform.data(), static_cast<qsizetype>(platform.size())));
}

// What ends a run from outside the program: the end of the session under Windows, which saves at once,
// since Windows may end the process before the message loop does; a termination signal elsewhere, which
// ends the run the normal way.
class OutsideEnd final
{
public:
#ifdef _WIN32
    bool requested() const
    {
        return false;
    }

private:
    ledora::app::SessionEnd m_sessionEnd { saveRunningForm };
#else
    bool requested() const
    {
        return m_signals.requested();
    }

private:
    ledora::app::ShutdownSignals m_signals;
#endif
};

// A large data file is read, parsed and put in order on a thread of its own while the windows are being
// made; the main window's first load takes the result, with any failure it carries, as if it had read the
// file. A small one costs less to read than a thread costs to start, and the first load reads it.
std::future<ledora::storage::DataFileContent> startReadAhead(const ledora::Collation &collation)
{
    using namespace ledora;
    std::error_code noSize;
    if (std::filesystem::file_size(storage::dataFileName, noSize) < readAheadFrom || noSize)
        return {};
    return std::async(std::launch::async,
        [&collation] { return storage::readDataFile(storage::dataFileName, storage::realFileSystem(), collation); });
}

// Where the state of a run goes when its save at the end fails, and where a start looks for what earlier
// runs kept aside: the working directory, then the home folder.
std::vector<std::filesystem::path> rescueFolders()
{
    return { std::filesystem::path(), ledora::ui::toFilesystemPath(QDir::homePath()) };
}

// What earlier runs kept aside is named once, after the boxes of the load and before the main window, with the
// journals of runs that did not end that the load found following another version of the data file; then what
// the load restored of a run that did not end. The main window is asked for before the About and options windows are
// made: the window manager frames and maps it meanwhile, and it is drawn once the message loop runs, as before. A
// termination signal while a box of the start-up was open closed that box: the run then ends with the save of its end,
// as it would at any other moment, and no window shows.
void greetAndShow(ledora::ui::TMainForm &mainForm, const std::vector<ledora::storage::KeptFile> &keptEarlier,
    const OutsideEnd &outsideEnd)
{
    auto kept = keptEarlier;
    for (const auto &file : mainForm.keptAtStart()) {
        const auto same = [&](const ledora::storage::KeptFile &earlier) {
            std::error_code noFile;
            return std::filesystem::equivalent(earlier.path, file.path, noFile);
        };
        if (std::none_of(kept.begin(), kept.end(), same))
            kept.push_back(file);
    }
    if (!outsideEnd.requested() && !kept.empty())
        mainForm.MessageBox(keptFilesNotice(kept));
    if (!outsideEnd.requested() && !mainForm.journalNotice().isEmpty())
        mainForm.MessageBox(mainForm.journalNotice());
    if (!outsideEnd.requested())
        ledora::app::showAtStartUp(mainForm, ledora::app::startUpShowFor(ledora::app::startUpShowCommand()));
}

// The About and options windows stay hidden until a command opens them; the options file is read second
// (it reports nothing).
struct Companions
{
    std::unique_ptr<ledora::ui::TAboutBox> aboutBox;
    std::unique_ptr<ledora::ui::TOptionsBox> optionsBox;
};

Companions makeCompanions(ledora::ui::TMainForm &mainForm, ledora::ui::DialogsAndOpener &dialogs)
{
    Companions companions { std::make_unique<ledora::ui::TAboutBox>(dialogs),
        std::make_unique<ledora::ui::TOptionsBox>(dialogs, ledora::storage::realFileSystem()) };
    mainForm.setCompanions(companions.aboutBox.get(), companions.optionsBox.get());
    return companions;
}

// The message loop, with the main window known to the saves of a run that ends from outside.
void runMessageLoop(ledora::ui::TMainForm &mainForm, const OutsideEnd &outsideEnd)
{
    runningForm = &mainForm;
    formOfTheRun = &mainForm;
    startingUp = false;
    std::atexit(saveWhenEndedFromOutside);
    if (!outsideEnd.requested()) {
        ledora::ui::TrayIndicator::showAfterStartUp(mainForm);
        QApplication::exec();
    }
    runningForm = nullptr;
}

// Shutdown: every window is hidden, and the main window ends the run with its save.
void endRun(ledora::ui::TMainForm &mainForm)
{
    for (QWidget *window : QApplication::topLevelWidgets())
        window->hide();
    mainForm.setCompanions(nullptr, nullptr);
    mainForm.endRun();
}

// What is left after the end of the run frees memory and connections, which the end of the process frees and
// closes as well, except that the toolkit's own teardown hands a text copied from the program to the
// clipboard manager. With nothing of the program's on the clipboard, the run ends here, once the data file's lock,
// the application window and the desktop's lock are released, without waiting for the windows' and the toolkit's
// teardown; the task lines of a run whose save has succeeded are meanwhile freed beside those steps, rather than by
// the end of the process after them.
void endAtOnceUnlessClipboardHeld(
    ledora::app::DesktopClaim &desktop, ledora::app::DataFileClaim &dataFile, ledora::ui::TMainForm &mainForm)
{
    if (QGuiApplication::clipboard()->ownsClipboard()) {
        dataFile.release();
        return;
    }
    mainForm.freeTasksAlongside();
    dataFile.release();
    desktop.release();
    std::fflush(nullptr);
    std::_Exit(0);
}

// The run from the toolkit's start to its end; the return is the exit code.
int run(char **argv)
{
    using namespace ledora;

    choosePlatform();

    // The toolkit is handed the program's name only, none of its own arguments.
    int qtArgc = 1;
    char *qtArgv[] = { argv[0], nullptr };
    LedoraApplication application(qtArgc, qtArgv);
    // Closing a box shown before the main window must not end the run; the main window's
    // close ends it.
    QApplication::setQuitOnLastWindowClosed(false);
    // While the desktop and the data file are claimed, the fonts, the session bus and the window icon are made
    // ready on threads of their own.
    app::StartUpWarming warming;

#ifndef _WIN32
    app::DisplayLoss::install(saveWhenDisplayLost);
#endif

    app::DesktopClaim desktop(argv[0]);
    if (!desktop.claim())
        return 0;
    const OutsideEnd outsideEnd;

    QApplication::setWindowIcon(warming.windowIcon());
    ui::QtDialogsAndOpener dialogs;
    ui::ErrorBox::setDialogs(&dialogs);

    // The desktop's lock or hand-over channel could not be made: the user is told what and why before any window
    // shows, and the run goes on, since the data file's own lock still keeps one writer.
    if (!desktop.lockFailure().isEmpty() && !outsideEnd.requested())
        ui::ErrorBox::show(desktop.lockFailure().toLocal8Bit().toStdString());

    // The data file has one writer: its lock is taken before the first load and given up after the last save.
    // Where a copy on another desktop, in another session or on another host holds it, this one ends having
    // touched nothing.
    const std::string desktopName = desktop.desktopName();
    app::DataFileClaim dataFile(dialogs, storage::realFileSystem(), storage::realLockFiles(),
        desktopName.empty() ? app::desktopName() : desktopName);
    if (!dataFile.claim(storage::dataFileName))
        return 0;
    claimOfTheRun = &dataFile;

    const ui::QtCollation collation(QLocale::system());
    std::future<storage::DataFileContent> readAhead = startReadAhead(collation);

    const ui::SystemClock clock;
    const RegionalSettings settings = ui::regionalSettingsFrom(QLocale::system());

    const std::vector<std::filesystem::path> folders = rescueFolders();
    const auto keptEarlier = storage::findKeptFiles(folders, storage::realFileSystem());

    // Creating the main window loads the data file; a failure is shown before any window is.
    auto mainForm = std::make_unique<ui::TMainForm>(
        ui::TMainForm::Services { clock, settings, collation, dialogs, storage::realFileSystem(), folders,
            readAhead.valid() ? std::function([&readAhead] { return readAhead.get(); }) : nullptr,
            &storage::realJournalDisk() });

    greetAndShow(*mainForm, keptEarlier, outsideEnd);
    Companions companions = makeCompanions(*mainForm, dialogs);

    runMessageLoop(*mainForm, outsideEnd);
    endRun(*mainForm);
    // Saved: from here on the display's end has nothing left to save, and the data file's lock goes.
    formOfTheRun = nullptr;
    claimOfTheRun = nullptr;
    endAtOnceUnlessClipboardHeld(desktop, dataFile, *mainForm);

    // Otherwise the windows are destroyed in the reverse order of creation, then the toolkit.
    companions.optionsBox.reset();
    companions.aboutBox.reset();
    mainForm.reset();
    return 0;
}

} // namespace

int main(int, char **argv)
{
    // Once the run has ended (saved, and where the clipboard holds a text of the program's, every window
    // destroyed and the toolkit taken down, which hands that text to the clipboard manager), the libraries' own
    // clean-up at exit frees memory and closes connections that the end of the process frees and closes as
    // well: it is skipped. Buffered output still goes out.
    const int code = run(argv);
    std::fflush(nullptr);
    std::_Exit(code);
}
