// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ProvisionalTitle.h"

#include <QString>

namespace ledora::app {

// Cuts the file name out of the path and lowers all but its first letter, so "/opt/Ledora-App.bin"
// becomes "Ledora-app".
std::string provisionalTitle(std::string_view executablePath)
{
    const auto folderEnd = executablePath.find_last_of("/\\");
    std::string_view name = folderEnd == std::string_view::npos ? executablePath : executablePath.substr(folderEnd + 1);
    name = name.substr(0, name.find('.'));

    const QString text = QString::fromLocal8Bit(name.data(), static_cast<qsizetype>(name.size()));
    if (text.isEmpty())
        return {};
    // A character outside the basic plane takes two UTF-16 units; both are kept together as the
    // first letter.
    const qsizetype firstLength = text.at(0).isHighSurrogate() && text.size() > 1 ? 2 : 1;
    const QString title = text.left(firstLength) + text.mid(firstLength).toLower();
    return title.toStdString();
}

} // namespace ledora::app
