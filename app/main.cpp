// SPDX-License-Identifier: GPL-3.0-or-later
// The program's entry: the single-instance test and hand-over, the order of start-up,
// the message loop and the shutdown. No command-line argument is read and the exit code is 0.

#include "app/ActiveWindowTracker.h"
#include "app/StartUp.h"
#include "app/StartUpShow.h"
#ifdef _WIN32
#include "app/SessionEnd.h"
#else
#include "app/ShutdownSignals.h"
#endif

#include "storage/FileSystem.h"
#include "ui/Dialogs.h"
#include "ui/ErrorBox.h"
#include "ui/LDAbout.h"
#include "ui/LDOptions.h"
#include "ui/Pictures.h"
#include "ui/QtCollation.h"
#include "ui/QtRegionalSettings.h"
#include "ui/SystemClock.h"
#include "ui/LocalText.h"
#include "ui/Unit1.h"

#include <QApplication>
#include <QDir>
#include <QLocale>

#include <cstdlib>
#include <memory>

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

// The main window while the message loop runs, for the saves of a run that ends from outside.
ledora::ui::TMainForm *runningForm = nullptr;

// Saves the run without showing anything; used when the session ends under Windows, which may end the
// process before the message loop does.
void saveRunningForm()
{
    if (runningForm)
        runningForm->saveWithoutDisplay();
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

} // namespace

int main(int, char **argv)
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
#else
    app::ShutdownSignals shutdownSignals;
#endif

    QApplication::setWindowIcon(ui::windowIcon());
    ui::QtDialogs dialogs;
    ui::ErrorBox::setDialogs(&dialogs);
    const ui::SystemClock clock;
    const RegionalSettings settings = ui::regionalSettingsFrom(QLocale::system());
    const ui::QtCollation collation(QLocale::system());

    // Creating the main window loads the data file; a failure is shown before any window is.
    auto mainForm = std::make_unique<ui::TMainForm>(
        ui::TMainForm::Services { clock, settings, collation, dialogs, storage::realFileSystem(),
            { std::filesystem::path(), ui::toFilesystemPath(QDir::homePath()) } });

    // The main window is asked for before the About and options windows are made: the window manager frames
    // and maps it meanwhile, and it is drawn once the message loop runs, as before. Those two stay hidden
    // until a command opens them, and the options file is still read second.
    app::showAtStartUp(*mainForm, app::startUpShowFor(app::startUpShowCommand()));
    auto aboutBox = std::make_unique<ui::TAboutBox>(dialogs);
    auto optionsBox = std::make_unique<ui::TOptionsBox>(dialogs, storage::realFileSystem());
    mainForm->setCompanions(aboutBox.get(), optionsBox.get());

    runningForm = mainForm.get();
    std::atexit(saveWhenEndedFromOutside);
    QApplication::exec();
    runningForm = nullptr;

    // Shutdown: every window is hidden, then destroyed in the reverse order of creation;
    // destroying the main window saves the data file.
    for (QWidget *window : QApplication::topLevelWidgets())
        window->hide();
    mainForm->setCompanions(nullptr, nullptr);
    optionsBox.reset();
    aboutBox.reset();
    mainForm.reset();
    return 0;
}
