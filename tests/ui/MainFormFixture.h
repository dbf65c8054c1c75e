// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "support/FakeClock.h"
#include "support/ForwardingFileSystem.h"
#include "support/TempDir.h"

#include "storage/FileSystem.h"
#include "storage/JournalDisk.h"
#include "ui/DialogsAndOpener.h"
#include "ui/ErrorBox.h"
#include "ui/QtCollation.h"
#include "ui/StatusBar.h"
#include "ui/Unit1.h"

#include <QDialog>
#include <QDir>
#include <QLocale>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <new>
#include <utility>

namespace ledora::test {

class RecordingDialogs final : public ui::DialogsAndOpener
{
public:
    void information(QWidget *, const QString &text) override { informations.append(text); }
    void error(const QString &text) override
    {
        errors.append(text);
        if (whileErrorShown)
            whileErrorShown();
    }

    void showModal(QDialog &window) override { shownModally.append(window.objectName()); }
    std::optional<QString> saveFile(QWidget *, const ui::SaveFileRequest &request) override
    {
        saveRequests.push_back(request);
        return chosenFile;
    }
    void open(QWidget *, const QString &target) override { opened.append(target); }

    QStringList informations;
    QStringList errors;
    std::function<void()> whileErrorShown;
    QStringList shownModally;
    std::vector<ui::SaveFileRequest> saveRequests;
    std::optional<QString> chosenFile;
    QStringList opened;
};

// The real file system, but files may be made read-only for this user (the tests run as root,
// for whom every file is writable).
class TestFileSystem final : public ForwardingFileSystem
{
public:
    bool mayWrite(const std::filesystem::path &path) override { return !readOnly && real().mayWrite(path); }
    // The next reads of the data file run out of memory after their first piece, as a file of many gigabytes does.
    bool readInto(const std::filesystem::path &path, Receiver &receiver) override
    {
        if (path.filename() != "lddata.txt" || readsOutOfMemory == 0)
            return real().readInto(path, receiver);
        --readsOutOfMemory;
        const auto content = real().readAll(path);
        if (!content)
            return false;
        receiver.expect(content->size());
        receiver.take(std::string_view(*content).substr(0, content->size() / 2));
        throw std::bad_alloc();
    }
    std::unique_ptr<NewFile> createNew(
        const std::filesystem::path &path, const std::filesystem::path &permissionsOf, Refusal &refusal) override
    {
        if (newDataFileOutOfMemory && path.filename() == "lddata.txt.new")
            throw std::bad_alloc();
        if (noNewFiles || (refusedFolder && path.parent_path() == *refusedFolder)) {
            refusal = noNewFiles ? Refusal::Other : Refusal::FolderClosed;
            return nullptr;
        }
        return real().createNew(path, permissionsOf, refusal);
    }
    std::unique_ptr<NewFile> openInPlace(const std::filesystem::path &path) override
    {
        if (readOnly)
            return nullptr;
        auto file = real().openInPlace(path);
        if (!file || !replacing)
            return file;
        return std::make_unique<WatchedInPlace>(std::move(file), replacing);
    }
    bool replace(const std::filesystem::path &from, const std::filesystem::path &to) override
    {
        if (replacing)
            replacing();
        return real().replace(from, to);
    }

    bool readOnly = false;
    bool noNewFiles = false;
    int readsOutOfMemory = 0;
    bool newDataFileOutOfMemory = false; // the save's new file fails with an exception of the library
    std::optional<std::filesystem::path> refusedFolder;
    // Runs as the old content of a file goes: before a new file takes its place, or before the first byte written
    // over it in place.
    std::function<void()> replacing;

private:
    class WatchedInPlace final : public NewFile
    {
    public:
        WatchedInPlace(std::unique_ptr<NewFile> file, std::function<void()> replacing)
            : m_file(std::move(file))
            , m_replacing(std::move(replacing))
        { }
        bool reserve(std::uintmax_t size) override { return m_file->reserve(size); }
        bool write(std::string_view bytes) override
        {
            if (const auto first = std::exchange(m_replacing, nullptr))
                first();
            return m_file->write(bytes);
        }
        bool flushAndClose() override { return m_file->flushAndClose(); }

    private:
        std::unique_ptr<NewFile> m_file;
        std::function<void()> m_replacing;
    };
};

// A main window in a working directory of its own, with a fixed clock and regional settings.
class MainFormTest : public testing::Test
{
protected:
    MainFormTest()
        : m_previousDirectory(QDir::currentPath())
    {
        QDir::setCurrent(QString::fromStdString(dir.path().string()));
        ui::ErrorBox::setDialogs(&dialogs);
    }
    ~MainFormTest() override
    {
        form.reset();
        ui::ErrorBox::setDialogs(nullptr);
        QDir::setCurrent(m_previousDirectory);
    }

    void writeDataFile(const std::string &bytes) { TempDir::write(dir / "lddata.txt", bytes); }
    std::string dataFile() const { return TempDir::read(dir / "lddata.txt"); }

    // `readAhead` stands in for the start's reading of the data file on a thread of its own.
    ui::TMainForm &create(std::function<storage::DataFileContent()> readAhead = {})
    {
        form = std::make_unique<ui::TMainForm>(ui::TMainForm::Services { clock, settings, collation, dialogs,
            fileSystem, { std::filesystem::path(), dir / "home" }, std::move(readAhead), journalDisk });
        return *form;
    }

    // Starts the window on the given data file, shown and active, so that keys reach its controls.
    void startActive(const std::string &file)
    {
        writeDataFile(file);
        create().show();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }

    // Ends the window as the shutdown does: hidden, then destroyed, which saves.
    void destroy() { form.reset(); }

    QString panel(int index) const { return form->StatusBar1->panel(static_cast<std::size_t>(index))->text(); }

    TempDir dir;
    FakeClock clock { FakeClock::at(2026, 12, 20, 14, 5, 9) };
    RegionalSettings settings;
    ui::QtCollation collation { QLocale(QStringLiteral("en_US")) };
    RecordingDialogs dialogs;
    TestFileSystem fileSystem;
    // Where the window keeps its journal; none: the window runs without one.
    storage::JournalDisk *journalDisk = nullptr;
    std::unique_ptr<ui::TMainForm> form;

private:
    QString m_previousDirectory;
};

} // namespace ledora::test
