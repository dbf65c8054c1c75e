// SPDX-License-Identifier: GPL-3.0-or-later
#include "Win32Files.h"

#include <algorithm>

namespace ledora::storage::win32 {

// Cuts the bytes into chunks of at most 1 GiB, since WriteFile takes a 32-bit length, and drops
// from the view what each call wrote.
bool writeAll(HANDLE handle, std::string_view bytes)
{
    while (!bytes.empty()) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
        DWORD written = 0;
        // A success that wrote nothing counts as a refusal, or the loop would never end.
        if (!WriteFile(handle, bytes.data(), chunk, &written, nullptr) || written == 0)
            return false;
        bytes.remove_prefix(written);
    }
    return true;
}

} // namespace ledora::storage::win32
