// SPDX-License-Identifier: GPL-3.0-or-later
// A source of a layer that reaches above itself, for the check of the layering check.
#include "../app/DesktopClaim.h"
#include "ledger/TaskLine.h"
#include <qglobal.h>
