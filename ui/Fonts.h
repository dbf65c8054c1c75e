// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFont>
#include <QString>

#include <functional>
#include <initializer_list>
#include <optional>

class QLabel;

namespace ledora::ui {

// The header line and the task list share one monospace font so that the header's words
// stand over the task line's fields: Lucida Console, or DejaVu Sans Mono where it is missing.
QFont monospaceFont();

// Labels and buttons: a narrow sans serif.
QFont sansFont();

// The first of the families (in order of preference) that is installed; nothing when none is.
std::optional<QString> firstInstalledFamily(std::initializer_list<const char *> families);

// The places and sizes of the captions are laid out for the named fonts; a substituted font may
// draw a caption wider. Narrows the label's font, and failing that makes it smaller, until the
// caption's text fits the label's place of `width` pixels and ends at least a few pixels before
// that place's end, so that it never touches what stands beside it. A caption that fits keeps
// its font.
void fitCaption(QLabel &label, int width);
// The same, done when the label is first shown, before it is painted, and followed by `then` (to size the
// label to its fitted text, say): for the captions of panels and windows that most runs never open, so that
// measuring them costs nothing while the main window comes onto the screen.
void fitCaptionWhenShown(QLabel &label, int width, std::function<void()> then = {});

} // namespace ledora::ui
