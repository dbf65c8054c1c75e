// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ProvisionalTitle.h"
#include "app/SingleInstance.h"
#include "support/NamedRow.h"

#include <QString>

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace ledora::app {
namespace {

// Checks how a program path becomes a provisional title: the folders are removed, the rest is cut
// at its first dot, and letters after the first character are lowered. Each row also requires that
// the result differs from productTitle.
struct TitleCase : ledora::test::NamedRow
{
    const char *executablePath;
    const char *expected;
};

class ProvisionalTitleTest : public testing::TestWithParam<TitleCase>
{
};

TEST_P(ProvisionalTitleTest, FileNameCutAtFirstDotWithLaterLettersLowered)
{
    const TitleCase &row = GetParam();
    // The rows are UTF-8; argv[0] arrives in the system's 8-bit encoding.
    const std::string title = provisionalTitle(QString::fromUtf8(row.executablePath).toLocal8Bit().toStdString());
    EXPECT_EQ(title, row.expected);
    // The closest case is "Quendral Ledora.exe", whose title "Quendral ledora" differs from the
    // file's own name only by the lowered "L".
    EXPECT_NE(title, productTitle);
}

// Both kinds of slash separate folders, so "C:\x\LEDORA.EXE" becomes "LEDORA.EXE", then "LEDORA",
// then "Ledora". In "/x/.ledora" the first dot leads the name and nothing is left. The UTF-8 row
// shows that lowering works on letters and not on single bytes.
INSTANTIATE_TEST_SUITE_P(Cases, ProvisionalTitleTest,
    testing::Values(TitleCase { "BuildFolder", "/x/build/ledora", "ledora" },
        TitleCase { "RelativePath", "build/ledora", "ledora" }, TitleCase { "BareName", "ledora", "ledora" },
        TitleCase { "WindowsPathUpperCase", "C:\\x\\LEDORA.EXE", "Ledora" },
        TitleCase { "SeveralDots", "ledora.bin.old", "ledora" }, TitleCase { "MixedCase", "/opt/LeDoRa", "Ledora" },
        TitleCase { "FirstKeptAsIs", "/opt/quendral", "quendral" },
        TitleCase { "DotInFolderOnly", "/opt/v1.2/ledora", "ledora" },
        TitleCase { "MixedSeparators", "C:\\x/y\\Ledora.exe", "Ledora" },
        TitleCase { "ProductNamedExecutable", "/opt/Quendral Ledora.exe", "Quendral ledora" },
        TitleCase { "NonLetterFirst", "/opt/2LEDORA", "2ledora" },
        TitleCase { "NonAsciiLetters", "/opt/\xC3\x84RGER\xC3\x96", "\xC3\x84rger\xC3\xB6" },
        TitleCase { "TrailingDot", "ledora.", "ledora" }, TitleCase { "HiddenFile", "/x/.ledora", "" },
        TitleCase { "FolderOnly", "/x/build/", "" }, TitleCase { "Empty", "", "" }),
    ledora::test::rowName);

} // namespace
} // namespace ledora::app
