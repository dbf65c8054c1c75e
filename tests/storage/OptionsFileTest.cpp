// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/OptionsFile.h"

#include "support/ForwardingFileSystem.h"
#include "support/NamedRow.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <new>

namespace ledora::storage {
namespace {

// Checks how the export characters are read from and written to the options file, with each test
// working in a temporary folder of its own. OptionsCase pairs the bytes of a file with the result
// expected, and a table of them is run through readOptionsFile. Separate tests cover a missing
// file and a read that throws, and the saving tests look at the raw bytes or read the file back.
struct OptionsCase : test::NamedRow
{
    std::string content;
    // std::nullopt means the file as a whole was not accepted, which differs from characters that
    // are present but empty.
    std::optional<ExportCharacters> read;
};

class ReadOptions : public testing::TestWithParam<OptionsCase>
{
};

TEST_P(ReadOptions, TakesThreeTrimmedLinesOrNothing)
{
    test::TempDir dir;
    test::TempDir::write(dir / "ldoptions.txt", GetParam().content);
    EXPECT_EQ(readOptionsFile(dir / "ldoptions.txt", realFileSystem()), GetParam().read);
}

// CRLF, a lone LF and a lone CR each end a line, and the last line needs no end. Blank lines still
// count: "\r\n.\r\n\"\r\n" has three lines and gives an empty first value, while "a\r\nb\r\n" has
// two and gives nothing.
INSTANTIATE_TEST_SUITE_P(Files, ReadOptions,
    testing::Values(OptionsCase { "Defaults", ",\r\n.\r\n\"\r\n", ExportCharacters {} },
        OptionsCase { "TrimmedLines", " ; \r\n,\r\n'\r\n", ExportCharacters { ";", ",", "'" } },
        OptionsCase { "LoneLfAndNoLastEnd", ";\n,\n'", ExportCharacters { ";", ",", "'" } },
        OptionsCase { "LoneCr", ";\r,\r'\r", ExportCharacters { ";", ",", "'" } },
        OptionsCase { "LongValuesWhole", "ab\r\ncd\r\nef\r\n", ExportCharacters { "ab", "cd", "ef" } },
        OptionsCase { "EmptyFirstLine", "\r\n.\r\n\"\r\n", ExportCharacters { "", ".", "\"" } },
        OptionsCase { "BlankTrimmedToEmpty", " \r\n.\r\n\"\r\n", ExportCharacters { "", ".", "\"" } },
        OptionsCase { "FurtherLinesIgnored", ";\r\n,\r\n'\r\nx\r\n", ExportCharacters { ";", ",", "'" } },
        OptionsCase { "ByteOrderMark", "\xEF\xBB\xBF;\r\n,\r\n'\r\n", ExportCharacters { ";", ",", "'" } },
        OptionsCase { "TwoLines", "a\r\nb\r\n", std::nullopt }, OptionsCase { "Empty", "", std::nullopt }),
    test::rowName);

TEST(ReadOptions, AMissingFileReadsAsNothing)
{
    test::TempDir dir;
    EXPECT_EQ(readOptionsFile(dir / "ldoptions.txt", realFileSystem()), std::nullopt);
}

TEST(ReadOptions, AFileThatRunsOutOfMemoryReadsAsNothing)
{
    class OutOfMemory final : public test::ForwardingFileSystem
    {
    public:
        std::optional<std::string> readAll(const std::filesystem::path &) override { throw std::bad_alloc(); }
    };
    test::TempDir dir;
    // The file on disk is valid, so an empty result can only come from the exception being caught.
    test::TempDir::write(dir / "ldoptions.txt", ";\r\n,\r\n'\r\n");
    OutOfMemory fileSystem;
    EXPECT_EQ(readOptionsFile(dir / "ldoptions.txt", fileSystem), std::nullopt);
}

TEST(SaveOptions, WritesThreeUntrimmedLinesWithCrLf)
{
    test::TempDir dir;
    saveOptionsFile(dir / "ldoptions.txt", {}, realFileSystem());
    EXPECT_EQ(test::TempDir::read(dir / "ldoptions.txt"), ",\r\n.\r\n\"\r\n");
    // The space is written as it stands, though reading trims it: the BlankTrimmedToEmpty row
    // shows such a line coming back as an empty value.
    saveOptionsFile(dir / "ldoptions.txt", { " ", ",", "'" }, realFileSystem());
    EXPECT_EQ(test::TempDir::read(dir / "ldoptions.txt"), " \r\n,\r\n'\r\n");
}

// A first value that begins with the bytes of a byte-order mark (typed or pasted into the field) reads back whole:
// the file never begins with a mark of the system's own, and only such a mark is dropped.
TEST(SaveOptions, AFirstValueBeginningWithTheMarkReadsBackWhole)
{
    test::TempDir dir;
    const auto path = dir / "ldoptions.txt";
    for (const ExportCharacters &characters : { ExportCharacters { "\xEF\xBB\xBF", ".", "\"" },
             ExportCharacters { "\xEF\xBB\xBF;", "\xEF\xBB\xBF", "\xEF\xBB\xBF" } }) {
        SCOPED_TRACE(characters.delimiter + " " + characters.decimal);
        saveOptionsFile(path, characters, realFileSystem());
        // Something other than the mark must therefore come first in the file, and reading has to
        // take it off again for the next check to hold.
        EXPECT_FALSE(test::TempDir::read(path).starts_with("\xEF\xBB\xBF"));
        EXPECT_EQ(readOptionsFile(path, realFileSystem()), characters);
    }
}

} // namespace
} // namespace ledora::storage
