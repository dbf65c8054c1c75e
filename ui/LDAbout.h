// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QLabel>

class QPushButton;

namespace ledora::ui {

class DialogsAndOpener;

// A label that looks like a link (navy, underlined) and reports a click.
class LinkLabel final : public QLabel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LinkLabel)

public:
    LinkLabel(const QString &text, QWidget *parent);

Q_SIGNALS:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
};

// The About window: product name, version, the product's web address, the rights notice, the
// licence with a link to License.txt, and the product picture.
class TAboutBox final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TAboutBox)

public:
    explicit TAboutBox(DialogsAndOpener &dialogs);

    void VersionClick();
    void Label4Click();
    void OKButtonClick();

    QLabel *ProductName = nullptr;
    LinkLabel *addressLabel = nullptr;
    LinkLabel *Label4 = nullptr;
    QLabel *ProgramIcon = nullptr;
    QPushButton *OKButton = nullptr;

private:
    DialogsAndOpener &m_dialogs;
};

} // namespace ledora::ui
