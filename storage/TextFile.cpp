// SPDX-License-Identifier: GPL-3.0-or-later
#include "TextFile.h"

#include "ledger/Failure.h"

namespace ledora::storage {

std::vector<std::string> splitLines(std::string_view text)
{
    text = text.substr(0, text.find('\0'));
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        const char c = text[at];
        if (c != '\r' && c != '\n')
            continue;
        lines.emplace_back(text.substr(start, at - start));
        if (c == '\r' && at + 1 < text.size() && text[at + 1] == '\n')
            ++at;
        start = at + 1;
    }
    if (start < text.size())
        lines.emplace_back(text.substr(start));
    return lines;
}

std::string joinLines(const std::vector<std::string> &lines)
{
    std::size_t size = 0;
    for (const auto &line : lines)
        size += line.size() + 2;
    std::string text;
    text.reserve(size);
    for (const auto &line : lines) {
        text += line;
        text += "\r\n";
    }
    return text;
}

std::vector<std::string> readTextLines(const std::filesystem::path &path, FileSystem &fileSystem)
{
    const auto content = fileSystem.readAll(path);
    if (!content)
        throw Failure("Cannot open file " + pathText(path));
    return splitLines(*content);
}

} // namespace ledora::storage
