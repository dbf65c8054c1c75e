// SPDX-License-Identifier: GPL-3.0-or-later
// A header of the desktop-window layer that reaches into Qt and the ui layer, for the check of the layering check.
#pragma once

#include "app/DesktopWindows.h"
#include "ledger/ProductTitle.h"
#include "ui/QtProductTitle.h"
#include <QWindow>
