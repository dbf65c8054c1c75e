// SPDX-License-Identifier: GPL-3.0-or-later
// What a start tells the user about the data file's lock, and whether it goes on.
#include "app/DataFileClaim.h"

#include "TestApplication.h"
#include "storage/SafeWrite.h"
#include "support/ForwardingFileSystem.h"
#include "support/ForwardingLockFiles.h"
#include "support/TempDir.h"
#include "ui/DialogsAndOpener.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace ledora::app {
namespace {

namespace fs = std::filesystem;
using Refusal = storage::LockFiles::Refusal;

// Claims a data file in a temporary folder and checks three things together: the answer, the lock
// file on the disk and the exact words shown to the user. Message boxes are replaced by a recorder
// that keeps informations and errors apart, since a lock held by another copy is news and a lock
// that cannot be made is an error. Lock files go through a wrapper that passes calls on until a
// test sets a refusal.
class BoxesShown final : public ui::DialogsAndOpener
{
public:
    void information(QWidget *, const QString &text) override { informations.append(text); }
    void error(const QString &text) override { errors.append(text); }
    void showModal(QDialog &) override { }
    std::optional<QString> saveFile(QWidget *, const ui::SaveFileRequest &) override { return std::nullopt; }
    void open(QWidget *, const QString &) override { }

    QStringList informations;
    QStringList errors;
};

// Lock files that cannot be made, for the reason given.
class RefusingLockFiles final : public ledora::test::ForwardingLockFiles
{
public:
    // While this is None, create makes a real lock file through the base class; with another value
    // it answers with the refusal and `why`, and nothing reaches the disk.
    Refusal refusal = Refusal::None;
    std::string why;
    Creation create(const fs::path &path, std::string_view content) override
    {
        if (refusal == Refusal::None)
            return ForwardingLockFiles::create(path, content);
        Creation creation;
        creation.refusal = refusal;
        creation.why = why;
        return creation;
    }
};

class DataFileClaimTest : public ::testing::Test, public test::WithTestApplication
{
protected:
    // Declared first because the paths below are built from it when the fixture is made.
    ledora::test::TempDir dir;
    const fs::path dataFile = dir / "lddata.txt";
    const fs::path lockFile = dir / "lddata.txt.lock";
    BoxesShown boxes;
    ledora::test::ForwardingFileSystem fileSystem;
    RefusingLockFiles lockFiles;
};

TEST_F(DataFileClaimTest, AFreeDataFileIsLockedWithoutAWordUntilTheRunReleasesIt)
{
    DataFileClaim claim(boxes, fileSystem, lockFiles, ":3");
    ASSERT_TRUE(claim.claim(dataFile));
    EXPECT_TRUE(claim.held());
    EXPECT_TRUE(boxes.informations.isEmpty());
    EXPECT_TRUE(boxes.errors.isEmpty());
    // The lock is read back from the disk and parsed, so this also checks that the written text
    // can be understood by another copy.
    const auto holder = storage::parseLockFile(ledora::test::TempDir::read(lockFile));
    ASSERT_TRUE(holder);
    EXPECT_EQ(holder->desktop, ":3");
    claim.release();
    EXPECT_FALSE(fs::exists(lockFile));
}

TEST_F(DataFileClaimTest, AFileHeldOnAnotherDesktopIsNamedWithItsHolderAndTheStartEnds)
{
    // Host, desktop and process number come back in the expected message, which shows that it is
    // built from the lock file's text and not from this run's own ":3".
    const storage::LockHolder other { "other-host.example.org", ":0", 1234, "ledora", "", "" };
    ledora::test::TempDir::write(lockFile, storage::lockFileText(other));
    DataFileClaim claim(boxes, fileSystem, lockFiles, ":3");
    EXPECT_FALSE(claim.claim(dataFile));
    EXPECT_FALSE(claim.held());
    // Asserted rather than expected, since the next check indexes the list.
    ASSERT_EQ(boxes.informations.size(), 1);
    EXPECT_EQ(boxes.informations[0],
        QStringLiteral("lddata.txt is in use by Quendral Ledora on host other-host.example.org, desktop :0, process "
                       "1234. Only one copy at a time may work on these tasks, so this one ends without reading or "
                       "changing anything. Go on in that copy, or end it and start again here."));
    EXPECT_TRUE(boxes.errors.isEmpty());
    // A refused claim must leave the holder's lock byte for byte as it was, neither rewritten nor
    // removed.
    EXPECT_EQ(ledora::test::TempDir::read(lockFile), storage::lockFileText(other));
}

TEST_F(DataFileClaimTest, ALockThatCannotBeMadeIsAnErrorBoxSayingWhatAndWhy)
{
    const QString lockName = QString::fromStdString(storage::pathText(fs::absolute(lockFile)));
    struct Case
    {
        const char *name;
        Refusal refusal;
        const char *why;
        // The expected answer of claim(). A missing folder also keeps other copies from writing
        // the data file, so the run may go on without a lock; a full disk gives no such assurance,
        // so the start ends.
        bool goesOn;
        QString consequence;
    };
    for (const Case &row : {
             Case { "full disk", Refusal::Other, "No space left on device", false,
                 QStringLiteral("Without that lock, another copy of Quendral Ledora could write lddata.txt at the "
                                "same time and lose tasks. Quendral Ledora ends without changing anything") },
             Case { "no such folder", Refusal::NoFolder, "No such file or directory", true,
                 QStringLiteral("lddata.txt cannot be written there either, so no other copy can change it: "
                                "Quendral Ledora runs without the lock, and the end of the run keeps its tasks in "
                                "another file if its save fails") },
         }) {
        SCOPED_TRACE(row.name);
        // The recorder is shared by the rows: without clearing it, the second row would find two
        // errors instead of one.
        boxes.errors.clear();
        lockFiles.refusal = row.refusal;
        lockFiles.why = row.why;
        DataFileClaim claim(boxes, fileSystem, lockFiles, ":3");
        EXPECT_EQ(claim.claim(dataFile), row.goesOn);
        // Not held even in the row where claim() gives true: its answer says whether to go on, not
        // whether the lock was taken.
        EXPECT_FALSE(claim.held());
        ASSERT_EQ(boxes.errors.size(), 1);
        // Passing all three texts to one arg call fills the places in a single pass, so a "%1"
        // inside a path or reason would not be taken for a place to fill.
        EXPECT_EQ(boxes.errors[0],
            QStringLiteral("Cannot create file %1: %2.\n\n%3")
                .arg(lockName, QString::fromUtf8(row.why), row.consequence));
        EXPECT_TRUE(boxes.informations.isEmpty());
        // The claim must not make the data file itself, whichever way it ends.
        EXPECT_FALSE(fs::exists(dataFile));
    }
}

} // namespace
} // namespace ledora::app
