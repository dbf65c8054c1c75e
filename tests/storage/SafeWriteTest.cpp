// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/TextFile.h"

#include "ledger/Failure.h"
#include "support/ForwardingFileSystem.h"
#include "support/NamedRow.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace ledora::storage {
namespace {

// Checks that writeTextFile either puts the whole text in place or throws a Failure with the right
// message, and what is on disk afterwards. FailingFileSystem passes calls to the real file system
// but breaks the one Step it was given, wrapping opened files so that writing and flushing can
// fail as well. Two parameterised suites take these failures through the new-file route and, with
// the folder closed, the in-place route. The other tests use the real file system for permissions,
// unusual names, hard links and missing paths.
enum class Step { None, MayWrite, Create, Write, Flush, Replace };

// The real file system with one step made to fail; in a closed folder no new file is made, so the text
// goes over the old one in place.
class FailingFileSystem final : public test::ForwardingFileSystem
{
public:
    explicit FailingFileSystem(Step failing, bool closedFolder = false)
        : m_failing(failing)
        , m_closedFolder(closedFolder)
    { }

    bool mayWrite(const std::filesystem::path &path) override
    {
        return m_failing != Step::MayWrite && real().mayWrite(path);
    }
    std::unique_ptr<NewFile> createNew(
        const std::filesystem::path &path, const std::filesystem::path &permissionsOf, Refusal &refusal) override
    {
        // The two refusals lead to different ends: FolderClosed makes the writer turn to
        // openInPlace, while Other ends the save with an error. A closed folder takes precedence
        // over the failing step.
        if (m_closedFolder || m_failing == Step::Create) {
            refusal = m_closedFolder ? Refusal::FolderClosed : Refusal::Other;
            return nullptr;
        }
        auto file = real().createNew(path, permissionsOf, refusal);
        // Passes the real refusal on. Wrapping a null file would give the writer an object that
        // looks open and crashes at its first use.
        if (!file)
            return nullptr;
        return std::make_unique<FailingNewFile>(std::move(file), m_failing);
    }
    std::unique_ptr<NewFile> openInPlace(const std::filesystem::path &path) override
    {
        auto file = real().openInPlace(path);
        if (!file)
            return nullptr;
        return std::make_unique<FailingNewFile>(std::move(file), m_failing);
    }
    bool replace(const std::filesystem::path &from, const std::filesystem::path &to) override
    {
        return m_failing != Step::Replace && real().replace(from, to);
    }

private:
    class FailingNewFile final : public NewFile
    {
    public:
        FailingNewFile(std::unique_ptr<NewFile> file, Step failing)
            : m_file(std::move(file))
            , m_failing(failing)
        { }
        bool reserve(std::uintmax_t size) override { return m_file->reserve(size); }
        bool write(std::string_view bytes) override
        {
            // A disk that fills up mid-way leaves part of the text written.
            if (m_failing == Step::Write) {
                // Of a five-byte piece such as "new\r\n", two bytes reach the disk before the
                // failure is reported, so a half-written file really exists for the writer to deal
                // with.
                m_file->write(bytes.substr(0, bytes.size() / 2));
                return false;
            }
            return m_file->write(bytes);
        }
        // The real flush and close come first, so the file is closed even when failure is
        // reported; Windows would normally refuse to remove a file still open.
        bool flushAndClose() override { return m_file->flushAndClose() && m_failing != Step::Flush; }

    private:
        std::unique_ptr<NewFile> m_file;
        Step m_failing;
    };

    Step m_failing;
    bool m_closedFolder;
};

struct FailureCase : test::NamedRow
{
    Step step;
    // The text "Cannot create file " is only the beginning of the message; the test adds the
    // target's path, which is known only at run time.
    const char *message;
};

class SafeWrite : public testing::Test
{
protected:
    test::TempDir dir;
    // Initialised from dir, so it must stay declared after it.
    std::filesystem::path target = dir / "lddata.txt";
};

// Uses WithParamInterface because SafeWrite already derives from testing::Test; TestWithParam
// would bring in that base a second time.
class SafeWriteFailure : public SafeWrite, public testing::WithParamInterface<FailureCase>
{
};

TEST_P(SafeWriteFailure, AFailureAtAnyStepLeavesThePreviousFileWholeAndNoNewFile)
{
    test::TempDir::write(target, "old\r\n-1\r\n\r\n");
    FailingFileSystem fileSystem(GetParam().step);
    try {
        writeTextFile(target, "new\r\n", fileSystem);
        FAIL() << "the write reported success";
    } catch (const Failure &failure) {
        std::string expected = GetParam().message;
        if (expected == "Cannot create file ")
            expected += target.string();
        EXPECT_EQ(failure.what(), expected);
    }
    EXPECT_EQ(test::TempDir::read(target), "old\r\n-1\r\n\r\n");
    // Covers the steps that fail after the new file was made, such as Write, Flush and Replace,
    // where the writer has to remove it again.
    EXPECT_FALSE(std::filesystem::exists(newFilePath(target)));
}

// Failures while bytes are written or flushed give the stream message. A refused target, creation
// or replacement names the target instead, even when the new file itself was complete.
INSTANTIATE_TEST_SUITE_P(Steps, SafeWriteFailure,
    testing::Values(FailureCase { "ReadOnlyTarget", Step::MayWrite, "Cannot create file " },
        FailureCase { "NewFileNotCreated", Step::Create, "Cannot create file " },
        FailureCase { "WriteFails", Step::Write, "Stream write error" },
        FailureCase { "FlushFails", Step::Flush, "Stream write error" },
        FailureCase { "ReplaceFails", Step::Replace, "Cannot create file " }),
    test::rowName);

class InPlaceWriteFailure : public SafeWrite, public testing::WithParamInterface<FailureCase>
{
};

// Written in place, a failure leaves the file damaged; the save must say so rather than report success.
TEST_P(InPlaceWriteFailure, FailsTheWriteAndLeavesNoNewFile)
{
    test::TempDir::write(target, "old\r\n-1\r\n\r\n");
    // The second argument closes the folder, which forces the in-place route.
    FailingFileSystem fileSystem(GetParam().step, true);
    try {
        writeTextFile(target, "new\r\n", fileSystem);
        FAIL() << "the write reported success";
    } catch (const Failure &failure) {
        EXPECT_EQ(failure.what(), std::string(GetParam().message));
    }
    EXPECT_FALSE(std::filesystem::exists(newFilePath(target)));
}

// Only writing and flushing are listed: creation is already refused by the closed folder, and
// without a new file there is nothing to put in place.
INSTANTIATE_TEST_SUITE_P(Steps, InPlaceWriteFailure,
    testing::Values(FailureCase { "WriteFails", Step::Write, "Stream write error" },
        FailureCase { "FlushFails", Step::Flush, "Stream write error" }),
    test::rowName);

TEST_F(SafeWrite, WritesTheTextExactlyAndKeepsTheFilesPermissions)
{
    test::TempDir::write(target, "old");
    // Set on the old file beforehand, because the new file that takes its place has to be given
    // the same permissions.
    std::filesystem::permissions(target, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    // A lone \x80 byte is not valid UTF-8, so reading it back unchanged shows that the text is
    // written as bytes, with no conversion of characters or line ends.
    writeTextFile(target, "a\r\n\x80\r\n", realFileSystem());
    EXPECT_EQ(test::TempDir::read(target), "a\r\n\x80\r\n");
    EXPECT_FALSE(std::filesystem::exists(newFilePath(target)));
#ifdef _WIN32
    GTEST_SKIP() << "Windows keeps no POSIX permission bits, only a read-only attribute, and a read-only file is "
                    "never replaced (see ReadOnlyTarget)";
#endif
    EXPECT_EQ(std::filesystem::status(target).permissions(),
        std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST_F(SafeWrite, ReplacesAFileInAFolderWhoseNameGoesBeyondAscii)
{
    // Latin letters, the euro sign and a Greek letter: no single 8-bit code page holds them all.
    const auto folder = dir.path() / std::filesystem::path(u8"J\u00fcrgen \u20ac \u03a9");
    std::filesystem::create_directory(folder);
    const auto file = folder / "lddata.txt";
    writeTextFile(file, "old\r\n", realFileSystem());
    writeTextFile(file, "new\r\n", realFileSystem());
    EXPECT_EQ(readTextLines(file, realFileSystem()), std::vector<std::string> { "new" });
    EXPECT_FALSE(std::filesystem::exists(newFilePath(file)));
}

// A file that is replaced, small or large (whose blocks go back to the disk elsewhere than on the writer's way), is
// gone from its name only: another name of it still leads to its whole content.
TEST_F(SafeWrite, ReplacesAFileOfAnySizeAndLeavesItsOtherNamesWhole)
{
    struct Case
    {
        const char *name;
        std::size_t oldSize;
    };
    for (const Case &row : { Case { "small", 16 }, Case { "large", 33 * 1024 * 1024 } }) {
        SCOPED_TRACE(row.name);
        const std::string old(row.oldSize, 'o');
        test::TempDir::write(target, old);
        const auto otherName = dir / "other name";
        // Without this, the name left by the first round would make the link fail in the second,
        // and the check for the large file would be skipped silently.
        std::filesystem::remove(otherName);
        // Takes the error in place of an exception, so on a file system without hard links only
        // the check of the other name is left out.
        std::error_code noLink;
        std::filesystem::create_hard_link(target, otherName, noLink);
        writeTextFile(target, "new\r\n", realFileSystem());
        EXPECT_EQ(test::TempDir::read(target), "new\r\n");
        EXPECT_FALSE(std::filesystem::exists(newFilePath(target)));
        if (!noLink) {
            // The old content survives only if a new file took over the name; writing over the old
            // one in place would have changed it under both names.
            EXPECT_EQ(test::TempDir::read(otherName), old);
        }
    }
}

TEST_F(SafeWrite, CreatesAMissingFile)
{
    // No old file exists here to take permissions from, and that must not stop the save.
    writeTextFile(target, "-1\r\n\r\n", realFileSystem());
    EXPECT_EQ(test::TempDir::read(target), "-1\r\n\r\n");
}

TEST_F(SafeWrite, AFolderThatTakesNoFileIsReportedAsCannotCreate)
{
    // The parent folder is missing and is not made on the way, so the save fails with a Failure.
    const auto missing = dir / "no such folder" / "lddata.txt";
    EXPECT_THROW(writeTextFile(missing, "x", realFileSystem()), Failure);
}

} // namespace
} // namespace ledora::storage
