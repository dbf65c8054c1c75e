// SPDX-License-Identifier: GPL-3.0-or-later
// The program's entry: the single-instance test and hand-over, the order of start-up,
// the message loop and the shutdown. No command-line argument is read and the exit code is 0.

#include "app/ActiveWindowTracker.h"
#include "app/DesktopClaim.h"
#include "app/StartUpShow.h"
#ifdef _WIN32
#include "app/SessionEnd.h"
#else
#include "app/ShutdownSignals.h"
#endif

#include "storage/DataFile.h"
#include "storage/FileSystem.h"
#include "storage/JournalDisk.h"
#include "storage/KeptFiles.h"
#include "ui/DialogsAndOpener.h"
#include "ui/ErrorBox.h"
#include "ui/LDAbout.h"
#include "ui/LDOptions.h"
#include "ui/LocalText.h"
#include "ui/Pictures.h"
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
    std::_Exit(0);
}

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
    text += QStringLiteral("\n\nTo go on with the tasks of one of them, put it in place of lddata.txt while Quendral "
                           "Ledora is not running. Once a file is no longer needed, delete it; this message then "
                           "no longer names it.");
    return text;
}

// The run from the toolkit's start to its end; the return is the exit code.
int run(char **argv)
{
    using namespace ledora;

    // On a Wayland desktop the program runs through XWayland unless the user chose a platform,
    // since the single-instance test works on the X11 windows of the desktop.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");

    // The toolkit is handed the program's name only, none of its own arguments.
    int qtArgc = 1;
    char *qtArgv[] = { argv[0], nullptr };
    LedoraApplication application(qtArgc, qtArgv);
    // Closing a box shown before the main window must not end the run; the main window's
    // close ends it.
    QApplication::setQuitOnLastWindowClosed(false);

    app::DesktopClaim desktop(argv[0]);
    if (!desktop.claim())
        return 0;
    app::ActiveWindowTracker tracker(desktop.applicationWindow());
#ifdef _WIN32
    app::SessionEnd sessionEnd(saveRunningForm);
    const auto endRequested = [] { return false; };
#else
    app::ShutdownSignals shutdownSignals;
    const auto endRequested = [&shutdownSignals] { return shutdownSignals.requested(); };
#endif

    // A large data file is read, parsed and put in order on a thread of its own while the windows are being
    // made; the main window's first load takes the result, with any failure it carries, as if it had read the
    // file. A small one costs less to read than a thread costs to start, and the first load reads it.
    const ui::QtCollation collation(QLocale::system());
    std::future<storage::DataFileContent> readAhead;
    std::error_code noSize;
    if (std::filesystem::file_size(storage::dataFileName, noSize) >= readAheadFrom && !noSize) {
        readAhead = std::async(std::launch::async, [&collation] {
            return storage::readDataFile(storage::dataFileName, storage::realFileSystem(), collation);
        });
    }

    QApplication::setWindowIcon(ui::windowIcon());
    ui::QtDialogsAndOpener dialogs;
    ui::ErrorBox::setDialogs(&dialogs);
    const ui::SystemClock clock;
    const RegionalSettings settings = ui::regionalSettingsFrom(QLocale::system());

    // Where the state of a run goes when its save at the end fails, and where a start looks for what earlier
    // runs kept aside: the working directory, then the home folder.
    const std::vector<std::filesystem::path> rescueFolders { std::filesystem::path(),
        ui::toFilesystemPath(QDir::homePath()) };
    const auto keptEarlier = storage::findKeptFiles(rescueFolders, storage::realFileSystem());

    // Creating the main window loads the data file; a failure is shown before any window is.
    auto mainForm = std::make_unique<ui::TMainForm>(
        ui::TMainForm::Services { clock, settings, collation, dialogs, storage::realFileSystem(), rescueFolders,
            readAhead.valid() ? std::function([&readAhead] { return readAhead.get(); }) : nullptr,
            &storage::realJournalDisk() });

    // What earlier runs kept aside is named once, after the boxes of the load and before the main window, with
    // the journals of runs that did not end that the load found following another version of the data file;
    // then what the load restored of a run that did not end.
    auto kept = keptEarlier;
    for (const auto &file : mainForm->keptAtStart()) {
        const auto same = [&](const storage::KeptFile &earlier) {
            std::error_code noFile;
            return std::filesystem::equivalent(earlier.path, file.path, noFile);
        };
        if (std::none_of(kept.begin(), kept.end(), same))
            kept.push_back(file);
    }
    if (!endRequested() && !kept.empty())
        mainForm->MessageBox(keptFilesNotice(kept));
    if (!endRequested() && !mainForm->journalNotice().isEmpty())
        mainForm->MessageBox(mainForm->journalNotice());

    // The main window is asked for before the About and options windows are made: the window manager frames
    // and maps it meanwhile, and it is drawn once the message loop runs, as before. Those two stay hidden
    // until a command opens them, and the options file is still read second (it reports nothing). A
    // termination signal while a box of the start-up was open closed that box: the run then ends with the
    // save of its end, as it would at any other moment, and no window shows.
    if (!endRequested())
        app::showAtStartUp(*mainForm, app::startUpShowFor(app::startUpShowCommand()));
    auto aboutBox = std::make_unique<ui::TAboutBox>(dialogs);
    auto optionsBox = std::make_unique<ui::TOptionsBox>(dialogs, storage::realFileSystem());
    mainForm->setCompanions(aboutBox.get(), optionsBox.get());

    runningForm = mainForm.get();
    startingUp = false;
    std::atexit(saveWhenEndedFromOutside);
    if (!endRequested()) {
        ui::TrayIndicator::showAfterStartUp(*mainForm);
        QApplication::exec();
    }
    runningForm = nullptr;

    // Shutdown: every window is hidden, and the main window ends the run with its save.
    for (QWidget *window : QApplication::topLevelWidgets())
        window->hide();
    mainForm->setCompanions(nullptr, nullptr);
    mainForm->endRun();
    // What is left frees memory and connections, which the end of the process frees and closes as well, except
    // that the toolkit's own teardown hands a text copied from the program to the clipboard manager. With
    // nothing of the program's on the clipboard, the run ends here, once the application window has gone and
    // the lock is released, without waiting for the windows' and the toolkit's teardown.
    if (!QGuiApplication::clipboard()->ownsClipboard()) {
        desktop.release();
        std::fflush(nullptr);
        std::_Exit(0);
    }
    // Otherwise the windows are destroyed in the reverse order of creation, then the toolkit.
    optionsBox.reset();
    aboutBox.reset();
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
