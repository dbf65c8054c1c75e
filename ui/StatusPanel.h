// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLabel>

namespace ledora::ui {

// One panel of the status bar. It is redrawn only when its text, alignment or border changes.
class StatusPanel final : public QLabel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StatusPanel)

public:
    enum class Border { None, Lowered };

    StatusPanel(int width, Qt::Alignment alignment, Border border, const QString &text, QWidget *parent);

    void setPanelText(const QString &text);
    void setPanelAlignment(Qt::Alignment alignment);
    void setBorder(Border border);
    Border border() const { return m_border; }

private:
    Border m_border;
};

} // namespace ledora::ui
