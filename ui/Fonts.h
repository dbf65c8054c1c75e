// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFont>

namespace ledora::ui {

// The header line and the task list share one monospace font so that the header's words
// stand over the task line's fields: Lucida Console, or DejaVu Sans Mono where it is missing.
QFont monospaceFont();

// Labels and buttons: a narrow sans serif.
QFont sansFont();

} // namespace ledora::ui
