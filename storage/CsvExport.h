// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "OptionsFile.h"

#include "ledger/Clock.h"
#include "ledger/TaskList.h"

#include <string>
#include <vector>

namespace ledora::storage {

// The export of the task list: a header row PROJNUM, PROJNAME, MINUTES, HOURS, then one row per
// task line in list order with its four fields trimmed, the hours with their first "." replaced
// by the decimal text. Each field stands between quotes, the delimiter between two fields.
// A quote inside a field is doubled, so that a spreadsheet reads the field whole; with an empty
// quote the fields are written bare.
std::vector<std::string> csvRows(const TaskList &list, const ExportCharacters &characters);

// Today's date as year, two-digit month and two-digit day, and ".csv": "20260709.csv".
std::string defaultExportName(const LocalDateTime &today);

// Writes the rows, each followed by CR LF, through a new file put in place.
void writeCsvFile(const std::filesystem::path &path, const std::vector<std::string> &rows, FileSystem &fileSystem);

} // namespace ledora::storage
