// SPDX-License-Identifier: GPL-3.0-or-later
#include "StatusPanel.h"

#include "Accessibility.h"

namespace ledora::ui {

// A label that compares before it sets, so that repeating a value changes and announces nothing.
// The constructor starts m_border at the opposite of the wanted border, since setBorder returns
// early on an equal one and would not set the frame style.
StatusPanel::StatusPanel(int width, Qt::Alignment alignment, Border border, const QString &text, QWidget *parent)
    : QLabel(text, parent)
    , m_border(border == Border::None ? Border::Lowered : Border::None)
{
    setFixedWidth(width);
    setAlignment(alignment | Qt::AlignVCenter);
    setTextFormat(Qt::PlainText);
    setBorder(border);
    installAccessibleInterfaces();
}

void StatusPanel::setPanelText(const QString &newText)
{
    if (text() == newText)
        return;
    const QString before = text();
    setText(newText);
    announceTextChange(this, before, newText);
}

void StatusPanel::setPanelAlignment(Qt::Alignment newAlignment)
{
    // Vertical centring is added before the comparison because alignment() holds it too.
    newAlignment |= Qt::AlignVCenter;
    if (alignment() != newAlignment)
        setAlignment(newAlignment);
}

void StatusPanel::setBorder(Border newBorder)
{
    if (m_border == newBorder)
        return;
    m_border = newBorder;
    setFrameStyle(newBorder == Border::Lowered ? QFrame::Panel | QFrame::Sunken : QFrame::NoFrame);
}

} // namespace ledora::ui
