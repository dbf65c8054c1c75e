// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFont>
#include <QString>

#include <initializer_list>
#include <optional>

namespace ledora::ui {

// The header line and the task list share one monospace font so that the header's words
// stand over the task line's fields: Lucida Console, or DejaVu Sans Mono where it is missing.
QFont monospaceFont();

// Labels and buttons: a narrow sans serif.
QFont sansFont();

// The first of the families (in order of preference) that is installed; nothing when none is.
std::optional<QString> firstInstalledFamily(std::initializer_list<const char *> families);

} // namespace ledora::ui
