// SPDX-License-Identifier: GPL-3.0-or-later
#include "CsvExport.h"

#include "TextFile.h"

#include "ledger/Characters.h"
#include "ledger/TaskLine.h"

#include <array>
#include <cstdio>

namespace ledora::storage {
namespace {

// Turns a task list into rows of delimited text and writes such rows to a file. csvRows takes four
// fields from each task line, row joins them, and quoted wraps each one. Building the rows and
// writing them are separate calls, so rows can be made without touching a file.
std::string quoted(std::string_view field, std::string_view quote)
{
    std::string result(quote);
    if (quote.empty()) {
        result += field;
        return result;
    }
    for (std::size_t at = 0; at < field.size();) {
        // The quote is matched and skipped as a whole, since it may be longer than one character:
        // with ' as quote, a'b becomes 'a''b'.
        if (field.substr(at).starts_with(quote)) {
            result += quote;
            result += quote;
            at += quote.size();
        } else {
            result += field[at++];
        }
    }
    result += quote;
    return result;
}

std::string row(
    const std::array<std::string_view, 4> &fields, const ExportCharacters &characters, std::string_view quote)
{
    std::string text;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0)
            text += characters.delimiter;
        text += quoted(fields[i], quote);
    }
    return text;
}

} // namespace

std::vector<std::string> csvRows(const TaskList &list, const ExportCharacters &characters)
{
    // Only the quote is trimmed; a quote of nothing but spaces becomes empty, so fields go out
    // bare.
    const std::string_view quote = trimmed(characters.quote);
    std::vector<std::string> rows;
    rows.reserve(list.count() + 1);
    rows.push_back(row({ "PROJNUM", "PROJNAME", "MINUTES", "HOURS" }, characters, quote));
    for (std::size_t i = 0; i < list.count(); ++i) {
        const std::string line = list.GetListItem(static_cast<std::int64_t>(i));
        std::string hours(trimmed(GetHours(line)));
        if (const std::size_t point = hours.find('.'); point != std::string::npos)
            hours.replace(point, 1, characters.decimal);
        // row takes views, so these strings must outlive the call.
        const std::string number = GetTaskNum(line);
        const std::string description = GetTaskName(line);
        rows.push_back(
            row({ trimmed(number), trimmed(description), trimmed(GetMinutes(line)), hours }, characters, quote));
    }
    return rows;
}

std::string defaultExportName(const LocalDateTime &today)
{
    // Month and day as 0709 plus the closing null need 5 bytes; snprintf cuts anything longer than
    // the buffer.
    char monthAndDay[8];
    std::snprintf(monthAndDay, sizeof monthAndDay, "%02d%02d", today.month, today.day);
    return std::to_string(today.year) + monthAndDay + ".csv";
}

void writeCsvFile(const std::filesystem::path &path, const std::vector<std::string> &rows, FileSystem &fileSystem)
{
    writeTextFile(path, joinLines(rows), fileSystem);
}

} // namespace ledora::storage
