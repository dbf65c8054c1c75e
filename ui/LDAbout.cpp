// SPDX-License-Identifier: GPL-3.0-or-later
#include "LDAbout.h"

#include "Accessibility.h"
#include "Addresses.h"
#include "DialogsAndOpener.h"
#include "ErrorBox.h"
#include "Fonts.h"
#include "Pictures.h"
#include "Placement.h"

#include <QFrame>
#include <QMouseEvent>
#include <QPushButton>

namespace ledora::ui {
namespace {

// Builds a fixed-size modal window of captions at fixed pixel positions, with two link labels and
// a picture. The constructor creates everything as children of the dialog or of its white panel,
// so Qt deletes them together. A left click on a link becomes a clicked() signal, whose handler
// passes a web address or a file name to the DialogsAndOpener given at construction, which must
// outlive the window. Two captions get their final font and size only at the first showing.
constexpr QSize clientSize(378, 202);
constexpr int licenceLinkLeft = 275;
constexpr int textLeft = 24;
constexpr int pictureLeft = 184; // the product name and the web address end short of the picture

// With none of the families installed, the application's default family stays, in the same size
// and weight. A size in pixels keeps the text in step with the pixel positions of the layout.
QFont firstFamily(std::initializer_list<const char *> families, int pixelHeight, bool bold = false)
{
    QFont font;
    if (const auto family = firstInstalledFamily(families))
        font.setFamily(*family);
    font.setPixelSize(pixelHeight);
    font.setBold(bold);
    return font;
}

// Sizes the label by the font it has at this moment, so the font must be set before the call, or
// the call repeated as for ProductName.
QLabel *textAt(QLabel *label, int x, int y)
{
    label->setAttribute(Qt::WA_TranslucentBackground);
    label->adjustSize();
    label->move(x, y);
    return label;
}

} // namespace

LinkLabel::LinkLabel(const QString &text, QWidget *parent)
    : QLabel(text, parent)
{
    QPalette linkPalette = palette();
    linkPalette.setColor(QPalette::WindowText, QColor(0, 0, 128));
    setPalette(linkPalette);
    // Starts from the font inherited from the parent, so that only the underline is added to it.
    QFont underlined = font();
    underlined.setUnderline(true);
    setFont(underlined);
    installAccessibleInterfaces();
}

void LinkLabel::mouseReleaseEvent(QMouseEvent *event)
{
    // A press dragged off the label and released outside it counts as no click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT clicked();
}

TAboutBox::TAboutBox(DialogsAndOpener &dialogs)
    : m_dialogs(dialogs)
{
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(tr("About Quendral Ledora"));
    setFont(sansFont());
    setFixedSize(clientSize);
    setModal(true);

    auto *panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setGeometry(8, 8, 361, 185);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // A QFrame does not fill its background unless told to. White and black are set together so
    // that the text stays legible under a dark desktop theme.
    panel->setAutoFillBackground(true);
    QPalette white = panel->palette();
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::WindowText, Qt::black);
    panel->setPalette(white);

    ProductName = textAt(new QLabel(tr("Quendral Ledora"), panel), 24, 16);
    ProductName->setObjectName(QStringLiteral("ProductName"));
    ProductName->setFont(
        firstFamily({ "Bookman Old Style", "URW Bookman", "URW Bookman L", "DejaVu Serif" }, 19, true));
    // The two captions beside the picture are fitted when the window first shows, each then sized anew.
    QLabel *productName = ProductName;
    // The room is 184 - 24 = 160 pixels. The callback sizes the label after the fitting, which may
    // have changed its font.
    fitCaptionWhenShown(*ProductName, pictureLeft - textLeft, [productName] { productName->adjustSize(); });
    textAt(ProductName, textLeft, 16);
    textAt(new QLabel(tr("version 0.5 for Windows"), panel), textLeft, 40);
    addressLabel = new LinkLabel(productWebPage(), panel);
    QLabel *address = addressLabel;
    fitCaptionWhenShown(*addressLabel, pictureLeft - textLeft, [address] { address->adjustSize(); });
    textAt(addressLabel, textLeft, 64);
    addressLabel->setAccessibleDescription(tr("Opens the product's web page"));
    textAt(new QLabel(tr("Copyright \u00A9 2026 Quendral"), panel), 24, 80);

    const QFont small = firstFamily({ "Arial", "Liberation Sans", "DejaVu Sans Condensed", "DejaVu Sans" }, 9);
    // The sentence runs up to the link, which stands right after it.
    auto *sentence = new QLabel(tr("Free software: use, share and change it under the "), panel);
    sentence->setFont(small);
    textAt(sentence, 24, 128);
    // Starting at 24, a width of 275 - 24 = 251 pixels ends exactly where the link begins.
    sentence->setFixedWidth(licenceLinkLeft - 24);
    sentence->setAlignment(Qt::AlignRight | Qt::AlignTop);
    Label4 = new LinkLabel(tr("GNU GPL"), panel);
    // Setting this font replaces the underlined one from the LinkLabel constructor, so the
    // underline is added again.
    QFont smallLink = small;
    smallLink.setUnderline(true);
    Label4->setFont(smallLink);
    textAt(Label4, licenceLinkLeft, 128);
    Label4->setAccessibleDescription(tr("Opens License.txt"));

    ProgramIcon = new QLabel(panel);
    ProgramIcon->setObjectName(QStringLiteral("ProgramIcon"));
    ProgramIcon->setGeometry(pictureLeft, 16, 169, 145);
    ProgramIcon->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    ProgramIcon->setPixmap(productPicture(ProgramIcon->devicePixelRatioF()));
    ProgramIcon->setAccessibleName(tr("Product picture"));
    // The transparent labels stand in front of the picture where they reach into its area.
    ProgramIcon->lower();

    OKButton = new QPushButton(tr("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setGeometry(151, 156, 75, 25);
    OKButton->setDefault(true);
    // The button lies over the lower part of the panel, its sibling, and must stand in front of
    // it.
    OKButton->raise();

    // The window owns it; with no sizes given it only centres, at every showing.
    new Placement(*this, std::nullopt, false);
    connect(addressLabel, &LinkLabel::clicked, this, guardedHandler(this, &TAboutBox::VersionClick));
    connect(Label4, &LinkLabel::clicked, this, guardedHandler(this, &TAboutBox::Label4Click));
    connect(OKButton, &QPushButton::clicked, this, guardedHandler(this, &TAboutBox::OKButtonClick));
}

void TAboutBox::VersionClick()
{
    m_dialogs.open(this, productWebPage());
}

void TAboutBox::Label4Click()
{
    m_dialogs.open(this, QStringLiteral("License.txt"));
}

void TAboutBox::OKButtonClick()
{
    close();
}

} // namespace ledora::ui
