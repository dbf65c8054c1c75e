// SPDX-License-Identifier: GPL-3.0-or-later
// What the real file system asks of the system so that a written file outlasts a crash or a power cut: the
// new file's bytes reach the disk before it takes the old one's name, and the folder's new entry after.
#include "SystemCallRecorder.h"

#include "storage/Journal.h"
#include "storage/JournalRecord.h"
#include "storage/JournalWriter.h"
#include "storage/TextFile.h"

#include "ledger/Failure.h"
#include "support/ForwardingFileSystem.h"
#include "support/NamedRow.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace ledora::storage {
namespace {

namespace fs = std::filesystem;
using test::SystemCall;
using Kind = SystemCall::Kind;

// The real file system in a folder that takes no new file, so that the text goes over the old one in place.
class ClosedFolder final : public test::ForwardingFileSystem
{
public:
    std::unique_ptr<NewFile> createNew(const fs::path &, const fs::path &, Refusal &refusal) override
    {
        refusal = Refusal::FolderClosed;
        return nullptr;
    }
};

class Durability : public testing::Test
{
protected:
    Durability() { test::TempDir::write(target, "old\r\n-1\r\n\r\n"); }

    test::TempDir dir;
    fs::path folder = fs::canonical(dir.path());
    fs::path target = folder / "lddata.txt";
};

TEST_F(Durability, TheNewFileIsFlushedBeforeItIsPutInPlaceAndTheFolderAfter)
{
    test::SystemCallRecorder recorder;
    writeTextFile(target, "new\r\n-1\r\n\r\n", realFileSystem());
    const fs::path fresh = newFilePath(target);
    EXPECT_EQ(recorder.callsIn(folder),
        (std::vector<SystemCall> { { Kind::Write, fresh, {} }, { Kind::Flush, fresh, {} },
            { Kind::Rename, fresh, target }, { Kind::Flush, folder, {} } }));
    EXPECT_EQ(test::TempDir::read(target), "new\r\n-1\r\n\r\n");
}

// A journal made anew is written at once; its name in the folder goes to the disk before its content, both at its
// first sync, which its writing thread makes.
TEST_F(Durability, AJournalMadeAnewHandsItsNameToTheDiskBeforeItsContent)
{
    const fs::path path = folder / "lddata.txt.journal";
    Journal journal(path, target, realJournalDisk());
    JournalWriter writer(journal);
    test::SystemCallRecorder recorder;
    ASSERT_TRUE(writer.startAfresh({ 1, JournalBase { std::string(16, 'f'), std::string(16, 's') } }));
    EXPECT_EQ(parseJournal(test::TempDir::read(path)).records.size(), 1U);
    ASSERT_TRUE(writer.handOverAndWait());
    EXPECT_EQ(recorder.callsIn(folder),
        (std::vector<SystemCall> {
            { Kind::Write, path, {} }, { Kind::Flush, folder, {} }, { Kind::Flush, path, {} } }));
}

TEST_F(Durability, AFileWrittenInPlaceIsCutToItsTextAndFlushed)
{
    test::SystemCallRecorder recorder;
    ClosedFolder closed;
    writeTextFile(target, "-1\r\n\r\n", closed);
    EXPECT_EQ(recorder.callsIn(folder),
        (std::vector<SystemCall> {
            { Kind::Write, target, {} }, { Kind::Truncate, target, {} }, { Kind::Flush, target, {} } }));
    EXPECT_EQ(test::TempDir::read(target), "-1\r\n\r\n");
}

struct FailingCallCase : test::NamedRow
{
    Kind failing;
    bool inPlace;
};

class FailingSystemCall : public Durability, public testing::WithParamInterface<FailingCallCase>
{
};

// A disk that takes the bytes but cannot keep them: the write fails, and a new file never takes the old one's
// place.
TEST_P(FailingSystemCall, FailsTheWrite)
{
    const auto &row = GetParam();
    ClosedFolder closed;
    FileSystem &fileSystem = row.inPlace ? static_cast<FileSystem &>(closed) : realFileSystem();
    {
        test::SystemCallRecorder recorder;
        recorder.fail(row.failing);
        try {
            writeTextFile(target, "-1\r\n\r\n", fileSystem);
            ADD_FAILURE() << "the write reported success";
        } catch (const Failure &failure) {
            EXPECT_EQ(failure.what(), std::string("Stream write error"));
        }
    }
    if (!row.inPlace) {
        EXPECT_EQ(test::TempDir::read(target), "old\r\n-1\r\n\r\n");
    }
    EXPECT_FALSE(fs::exists(newFilePath(target)));
}

INSTANTIATE_TEST_SUITE_P(Calls, FailingSystemCall,
    testing::Values(FailingCallCase { "NewFileNotFlushed", Kind::Flush, false },
        FailingCallCase { "InPlaceNotCut", Kind::Truncate, true },
        FailingCallCase { "InPlaceNotFlushed", Kind::Flush, true }),
    test::rowName);

} // namespace
} // namespace ledora::storage
