// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The handle steps that the Windows back ends of the file system, the journal's file and the lock files share.

#include <string_view>
#include <windows.h>

namespace ledora::storage::win32 {

// Writes every byte, in pieces that WriteFile takes, going on after a partial write; false when the system refuses.
bool writeAll(HANDLE handle, std::string_view bytes);

} // namespace ledora::storage::win32
