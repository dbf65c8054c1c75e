// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFile>
#include <QString>

#include <filesystem>
#include <string>
#include <string_view>

namespace ledora::ui {

// The ledger's texts are in the system's 8-bit encoding.
inline QString fromLocal8Bit(std::string_view text)
{
    return QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size()));
}

inline std::string toLocal8Bit(const QString &text)
{
    return text.toLocal8Bit().toStdString();
}

// A file name as the file system takes it: UTF-16 on Windows, where an 8-bit name could not carry every
// character; the encoding of file names elsewhere.
inline std::filesystem::path toFilesystemPath(const QString &fileName)
{
#ifdef _WIN32
    return std::filesystem::path(fileName.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(fileName).toStdString());
#endif
}

} // namespace ledora::ui
