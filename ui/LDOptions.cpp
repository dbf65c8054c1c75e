// SPDX-License-Identifier: GPL-3.0-or-later
#include "LDOptions.h"

#include "Accessibility.h"
#include "DialogsAndOpener.h"
#include "ErrorBox.h"
#include "FieldInput.h"
#include "Fonts.h"
#include "LocalText.h"
#include "Placement.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>

namespace ledora::ui {
namespace {

// Builds a modal window of three short edit fields and four buttons, and moves the fields'
// contents to and from the options file. The fields are the only store of the values: setFields
// writes them and exportCharacters reads them, converting between Qt's text and the system's 8-bit
// encoding. Construction loads the file once. Closing only hides the window, so what the fields
// hold then is what a later exportCharacters call returns. Both references given to the
// constructor must outlive the window.
constexpr QSize clientSize(416, 372);
constexpr QPoint groupOnTabStrip(16, 40);
constexpr int fieldLeft = 168; // the export characters' fields, within the group box

QLabel *label(const QString &text, int x, int y, QWidget *parent, Qt::Alignment alignment = Qt::AlignLeft)
{
    auto *caption = new QLabel(text, parent);
    caption->adjustSize();
    caption->setAlignment(alignment | Qt::AlignTop);
    // Right-aligned captions end where a left-aligned one of the same width would.
    caption->move(x, y);
    return caption;
}

// A caption before a field ends short of the field in whatever font draws it; it is fitted when the
// window first shows.
void fieldCaption(QLabel *caption, int fieldLeft)
{
    // The room runs from the caption's left edge to the field, 168 - 120 = 48 pixels for the
    // delimiter. The size set on the next line serves until the fitting.
    fitCaptionWhenShown(*caption, fieldLeft - caption->x(), [caption] { caption->adjustSize(); });
    caption->adjustSize();
}

QLineEdit *field(const QString &name, int x, int y, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setGeometry(x, y, 17, 21);
    // One typed character; a longer value read from the file stays whole, and may be shortened.
    new FieldInput(edit, FieldInput::Rule::OneTypedCharacter);
    return edit;
}

QPushButton *button(const QString &name, const QString &caption, int x, int width, QWidget *parent)
{
    auto *push = new QPushButton(caption, parent);
    push->setObjectName(name);
    push->setGeometry(x, 336, width, 25);
    // Push buttons in a dialog are auto-default from the start, and Enter would press one of them.
    push->setAutoDefault(false);
    push->setDefault(false);
    return push;
}

} // namespace

TOptionsBox::TOptionsBox(DialogsAndOpener &dialogs, storage::FileSystem &fileSystem)
    : m_dialogs(dialogs)
    , m_fileSystem(fileSystem)
{
    setObjectName(QStringLiteral("OptionsBox"));
    setWindowTitle(tr("Quendral Ledora Options"));
    setFont(sansFont());
    setFixedSize(clientSize);
    setModal(true);

    auto *tabs = new QTabWidget(this);
    tabs->setGeometry(8, 8, 401, 321);
    auto *exportPage = new QWidget(tabs);
    tabs->addTab(exportPage, tr("Export"));

    // Keeps the tab strip out of the Tab key's round, which then runs through the fields and
    // buttons alone.
    tabs->tabBar()->setFocusPolicy(Qt::NoFocus);
    m_group = new QGroupBox(tr("CSV (Excel export)"), exportPage);
    // Only the size is set here; showEvent places the box once the page's own position is known.
    m_group->resize(361, 257);
    QGroupBox *group = m_group;
    label(tr("Defaults"), 224, 32, group);
    fieldCaption(label(tr("Delimiter:"), 120, 64, group), fieldLeft);
    DelimiterChar = field(QStringLiteral("DelimiterChar"), fieldLeft, 56, group);
    label(tr(", (comma)"), 224, 64, group);
    fieldCaption(label(tr("Decimal:"), 120, 96, group), fieldLeft);
    DecimalChar = field(QStringLiteral("DecimalChar"), fieldLeft, 88, group);
    label(tr(". (period)"), 224, 96, group);
    fieldCaption(label(tr("Quotes:"), 121, 128, group, Qt::AlignRight), fieldLeft);
    QuoteChar = field(QStringLiteral("QuoteChar"), fieldLeft, 120, group);
    label(tr("\" (doublequote)"), 224, 128, group);
    // Each field is named after the caption before it.
    DelimiterChar->setAccessibleName(nameFromLabel(tr("Delimiter:")));
    DecimalChar->setAccessibleName(nameFromLabel(tr("Decimal:")));
    QuoteChar->setAccessibleName(nameFromLabel(tr("Quotes:")));

    tbReset = button(QStringLiteral("tbReset"), tr("Reset Defaults"), 32, 81, this);
    tbOK = button(QStringLiteral("tbOK"), tr("OK"), 176, 75, this);
    tbCancel = button(QStringLiteral("tbCancel"), tr("Cancel"), 256, 75, this);
    tbHelp = button(QStringLiteral("tbHelp"), tr("Help"), 336, 75, this);
    // Each call puts its second widget right after its first, so the calls must follow the chain.
    // Reset comes last although it stands leftmost and was created before the other buttons.
    setTabOrder(DelimiterChar, DecimalChar);
    setTabOrder(DecimalChar, QuoteChar);
    setTabOrder(QuoteChar, tbOK);
    setTabOrder(tbOK, tbCancel);
    setTabOrder(tbCancel, tbHelp);
    setTabOrder(tbHelp, tbReset);

    connect(tbOK, &QPushButton::clicked, this, guardedHandler(this, &TOptionsBox::tbOKClick));
    connect(tbCancel, &QPushButton::clicked, this, guardedHandler(this, &TOptionsBox::tbCancelClick));
    connect(tbReset, &QPushButton::clicked, this, guardedHandler(this, &TOptionsBox::tbResetClick));
    connect(tbHelp, &QPushButton::clicked, this, guardedHandler(this, &TOptionsBox::tbHelpClick));

    new Placement(*this, std::nullopt, false);
    // Must come after the fields are created, because reading the options writes into them.
    FormCreate();
}

// The group box stands at its place on the tab strip, which the page begins below.
void TOptionsBox::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    auto *tabs = findChild<QTabWidget *>();
    // Turns a point on the tab widget into one on the page: were the page to begin at (2, 28), the
    // box would go to (14, 12). The page's offset depends on the style and is settled only by the
    // layout.
    m_group->move(groupOnTabStrip - m_group->parentWidget()->mapTo(tabs, QPoint()));
    DelimiterChar->setFocus();
}

storage::ExportCharacters TOptionsBox::exportCharacters() const
{
    // The values are given by position: delimiter, decimal, quote. A field's text is taken whole,
    // so an empty field gives an empty string.
    return { toLocal8Bit(DelimiterChar->text()), toLocal8Bit(DecimalChar->text()), toLocal8Bit(QuoteChar->text()) };
}

void TOptionsBox::setFields(const storage::ExportCharacters &characters)
{
    DelimiterChar->setText(fromLocal8Bit(characters.delimiter));
    DecimalChar->setText(fromLocal8Bit(characters.decimal));
    QuoteChar->setText(fromLocal8Bit(characters.quote));
}

void TOptionsBox::FormCreate()
{
    ReadOptions();
}

void TOptionsBox::ReadOptions()
{
    // When reading yields no value, the default characters fill the fields. Whatever was typed but
    // not saved is overwritten.
    setFields(storage::readOptionsFile(storage::optionsFileName, m_fileSystem).value_or(storage::ExportCharacters {}));
}

void TOptionsBox::SaveOptions()
{
    storage::saveOptionsFile(storage::optionsFileName, exportCharacters(), m_fileSystem);
}

void TOptionsBox::ResetDefaults()
{
    // Changes the fields only. The file keeps its old values until OK, so Cancel after a reset
    // brings them back.
    setFields({});
}

void TOptionsBox::tbOKClick()
{
    // Saving comes first: an exception from it skips close() and leaves the window open with the
    // edits.
    SaveOptions();
    close();
}

void TOptionsBox::tbCancelClick()
{
    // Drops the edits from the fields, which outlast the closing and would otherwise show them
    // again next time.
    ReadOptions();
    close();
}

void TOptionsBox::tbResetClick()
{
    ResetDefaults();
}

void TOptionsBox::tbHelpClick()
{
    openHelpDocument(m_dialogs, this, QStringLiteral("Options.htm"));
}

// No button is the default or the cancel button: Enter and Escape press none of them.
void TOptionsBox::keyPressEvent(QKeyEvent *event)
{
    // Return is the main key and Enter the one on the keypad. Left to QDialog, Escape would hide
    // the window without tbCancelClick, and the edits would stay in the fields.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace ledora::ui
