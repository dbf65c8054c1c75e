// SPDX-License-Identifier: GPL-3.0-or-later
// A header of a layer that reaches above itself, for the check of the layering check.
#pragma once

#include "storage/DataFile.h"
#include "ui/ErrorBox.h"
#include <QString>
#include <QtCore/QObject>
#include <string>
