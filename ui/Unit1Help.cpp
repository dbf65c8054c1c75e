// SPDX-License-Identifier: GPL-3.0-or-later
// The Help menu: the help document, the program's web page, Ledora.txt and License.txt, the maker's
// home page, a message to support, and the About window.
#include "Unit1.h"

#include "Addresses.h"
#include "DialogsAndOpener.h"
#include "LDAbout.h"

#include <QDir>

namespace ledora::ui {

void TMainForm::Action5Execute()
{
    if (m_aboutBox)
        m_services.dialogs.showModal(*m_aboutBox);
}

void TMainForm::openDocument(const QString &name)
{
    m_services.dialogs.open(this, QDir::toNativeSeparators(name));
}

void TMainForm::Help2Click()
{
    if (!openHelpDocument(m_services.dialogs, this, QStringLiteral("Help.htm")))
        MessageBox(tr("The help files appear to be missing. Try playing with the program or read the Ledora.txt "
                      "file that accompanied it. If you still have trouble, try using the links to our home page "
                      "or use the Contact Support option on the Help menu."));
}

void TMainForm::HelpontheWeb1Click()
{
    m_services.dialogs.open(this, productWebPage());
}

void TMainForm::ViewReleaseNotes1Click()
{
    openDocument(QStringLiteral("Ledora.txt"));
}

void TMainForm::ViewLicense1Click()
{
    openDocument(QStringLiteral("License.txt"));
}

void TMainForm::QuendralHomePage1Click()
{
    m_services.dialogs.open(this, makerHomePage());
}

// A new message to support with the subject "Quendral Ledora", its blank left as it is.
void TMainForm::ContacttheAuthor1Click()
{
    m_services.dialogs.open(
        this, QStringLiteral("mailto:") + supportAddress() + QStringLiteral("?subject=Quendral Ledora"));
}

} // namespace ledora::ui
