// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QWidget;

namespace ledora::ui {

// Everything that would stop a test in a modal loop goes through here; tests replace it.
class Dialogs
{
public:
    virtual ~Dialogs() = default;
    // The information box: caption "Information", information icon, one OK button.
    virtual void information(QWidget *owner, const QString &text) = 0;
    // The standard error box: caption "Quendral Ledora", error icon, one OK button.
    virtual void error(const QString &text) = 0;
};

// The real, modal boxes.
class QtDialogs final : public Dialogs
{
public:
    void information(QWidget *owner, const QString &text) override;
    void error(const QString &text) override;
};

} // namespace ledora::ui
