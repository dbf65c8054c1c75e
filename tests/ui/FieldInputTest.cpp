// SPDX-License-Identifier: GPL-3.0-or-later
// What the panel fields and the options fields take in when the user types, pastes or drops text.
#include "MainFormFixture.h"

#include "ledger/TaskLine.h"
#include "support/NamedRow.h"
#include "ui/LDOptions.h"
#include "ui/TaskListView.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>

namespace ledora::test {
namespace {

// Checks which characters the panel fields and the one-character options fields keep when text is
// typed, pasted or put in by the program. Pastes go through the clipboard and a Ctrl+V key press,
// so the field's own input handling runs as it does for a user. The parameterised tests take
// lambdas that open a panel and return its field, or that edit a field, so one test body serves
// several cases. Other tests follow the text further, into the task list and the saved data file.
std::string task(const char *number, const char *description)
{
    return MakeListItem(number, description, "0", "0.00");
}

class FieldInputTest : public MainFormTest
{
protected:
    // The caller owns the window and must keep it alive for as long as it uses one of its fields.
    std::unique_ptr<ui::TOptionsBox> openOptions()
    {
        auto options = std::make_unique<ui::TOptionsBox>(dialogs, fileSystem);
        options->show();
        return options;
    }

    // Inserts at the cursor or over the selection, so a test sets these beforehand. The clipboard
    // is shared, and each call replaces what it held.
    static void paste(QLineEdit *field, const QString &text)
    {
        QApplication::clipboard()->setText(text);
        field->setFocus();
        QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    }
};

// Each panel field, with its panel opened, and each options field.
struct FieldCase : test::NamedRow
{
    // Opens the panel, where there is one, and returns a field that the form or the options window
    // goes on owning.
    std::function<QLineEdit *(ui::TMainForm &, ui::TOptionsBox &)> field;
    const char *pasted;
    const char *expected;
};

class PasteIntoAField : public FieldInputTest, public testing::WithParamInterface<FieldCase>
{
};

TEST_P(PasteIntoAField, KeepsTheFirstLineAndTurnsOtherControlsIntoBlanks)
{
    // Index 0 selects the only task, which gives the rename and adjustment panels a task to work
    // on.
    startActive(task("1", "first") + "\r\n0\r\n12/20/26 14:05:09\r\n");
    auto options = openOptions();
    QLineEdit *field = GetParam().field(*form, *options);
    // A field may already hold a value, such as the selected task's number or the current
    // delimiter. The paste would join that text, or be refused by a field that is full at one
    // character.
    field->clear();
    paste(field, QString::fromUtf8(GetParam().pasted));
    EXPECT_EQ(field->text(), QString::fromUtf8(GetParam().expected));
}

using Form = ui::TMainForm;
using Options = ui::TOptionsBox;

// Text is cut at the first CR or LF, and a tab before it becomes a blank. Number fields also
// capitalise, so a1, CR LF, b2 gives A1. The Quote case starts with a line break, so its first
// line is empty and nothing goes in.
INSTANTIATE_TEST_SUITE_P(Fields, PasteIntoAField,
    testing::Values(FieldCase { "AddNumber",
                        [](Form &f, Options &) {
                            f.Action1Execute();
                            return f.editAddTask;
                        },
                        "a1\r\nb2", "A1" },
        FieldCase { "AddDescription",
            [](Form &f, Options &) {
                f.Action1Execute();
                return f.editAddDesc;
            },
            "Filing\tbox\nnext line", "Filing box" },
        FieldCase { "RenameNumber",
            [](Form &f, Options &) {
                f.Action13Execute();
                return f.editRenameTask;
            },
            "x\ny", "X" },
        FieldCase { "RenameDescription",
            [](Form &f, Options &) {
                f.Action13Execute();
                return f.editRenameDesc;
            },
            "one\rtwo", "one" },
        FieldCase { "Adjustment",
            [](Form &f, Options &) {
                f.Action8Execute();
                return f.editAdjust;
            },
            "+5\n+5", "+5" },
        FieldCase { "Delimiter", [](Form &, Options &o) { return o.DelimiterChar; }, ";\r\n", ";" },
        FieldCase { "Decimal", [](Form &, Options &o) { return o.DecimalChar; }, "\t", " " },
        FieldCase { "Quote", [](Form &, Options &o) { return o.QuoteChar; }, "\n'", "" }),
    test::rowName);

TEST_F(FieldInputTest, APasteInsideATextKeepsWhatStandsAroundIt)
{
    startActive("-1\r\n\r\n");
    form->Action1Execute();
    QTest::keyClicks(form->editAddDesc, "ab");
    // The cursor stands between a and b. The paste is cut to X, blank, Y, which makes aX Yb and
    // moves the cursor from 1 to 1 + 3 = 4.
    form->editAddDesc->setCursorPosition(1);
    paste(form->editAddDesc, "X\tY\r\nZ");
    EXPECT_EQ(form->editAddDesc->text(), "aX Yb");
    EXPECT_EQ(form->editAddDesc->cursorPosition(), 4);

    // Selects the three characters just pasted, leaving a and b outside.
    form->editAddDesc->setSelection(1, 3);
    paste(form->editAddDesc, "X\nQ");
    EXPECT_EQ(form->editAddDesc->text(), "aXb") << "the selection is replaced by the first line";

    // At the end of aXb. The inserted text begins with a line break, so its first line is empty
    // and the field stays as it is.
    form->editAddDesc->setCursorPosition(3);
    form->editAddDesc->insert("\ncd"); // as a drop inserts
    EXPECT_EQ(form->editAddDesc->text(), "aXb");
}

// The save would otherwise write the task in two lines, and the next load read two tasks.
TEST_F(FieldInputTest, APastedLineBreakNeverSplitsTheTaskInTheDataFile)
{
    startActive(task("1", "first") + "\r\n0\r\n12/20/26 14:05:09\r\n");
    form->Action1Execute();
    paste(form->editAddTask, "2");
    paste(form->editAddDesc, "Filing\r\nSecond");
    // Return in the description field adds the task. The selection stays on the first task, so the
    // rename below applies to that one.
    QTest::keyClick(form->editAddDesc, Qt::Key_Return);
    form->Action13Execute();
    // The panel opens with the task's present description, which the paste is to replace and not
    // extend.
    form->editRenameDesc->selectAll();
    paste(form->editRenameDesc, "renamed\nfirst");
    QTest::keyClick(form->editRenameDesc, Qt::Key_Return);
    form->Action11Execute();
    EXPECT_EQ(dataFile(), task("1", "renamed") + "\r\n" + task("2", "Filing") + "\r\n0\r\n12/20/26 14:05:09\r\n");
}

TEST_F(FieldInputTest, OnlyTypedLettersTurnToCapitalsNotWhatTheProgramPutsIn)
{
    startActive(task("ab", "lower case") + "\r\n0\r\n12/20/26 14:05:09\r\n");
    QTest::keyClick(form->ListBox1, Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(form->editRenameTask->text(), "ab");
    // Return in both fields carries out the rename with the text untouched, so the unchanged item
    // shows that filling the field did not capitalise ab.
    QTest::keyClick(form->editRenameTask, Qt::Key_Return);
    QTest::keyClick(form->editRenameDesc, Qt::Key_Return);
    EXPECT_EQ(form->ledger().list().item(0), task("ab", "lower case"));

    form->editRenameTask->setCursorPosition(2);
    // Only the new characters change case: c typed and d pasted become CD after the ab that was
    // already there.
    QTest::keyClicks(form->editRenameTask, "c");
    paste(form->editRenameTask, "d");
    EXPECT_EQ(form->editRenameTask->text(), "abCD");

    // A click on the list fills in the number with its padding, ab and four blanks, where opening
    // the panel gave it without.
    form->ledger().list().select(0);
    form->ListBox1Click();
    EXPECT_EQ(form->editRenameTask->text(), "ab    ") << "the selection refills the field as the line holds it";
}

struct OneCharacterCase : test::NamedRow
{
    // Receives the field focused, holding ab, with the cursor at 2.
    std::function<void(QLineEdit *)> edit;
    const char *expected;
};

class OneTypedCharacterAfterALongValue : public FieldInputTest, public testing::WithParamInterface<OneCharacterCase>
{
};

// The file's value is taken whole; typing then never makes the field longer than one character.
TEST_P(OneTypedCharacterAfterALongValue, HoldsTheLimit)
{
    // Written before the options window is built, so that the window starts from it. The first
    // line is the delimiter, here longer than the one character that can be typed.
    TempDir::write(dir / "ldoptions.txt", "ab\r\n.\r\n\"\r\n");
    auto options = std::make_unique<ui::TOptionsBox>(dialogs, fileSystem);
    options->show();
    QLineEdit *field = options->DelimiterChar;
    ASSERT_EQ(field->text(), "ab");
    field->setFocus();
    field->setCursorPosition(2);
    GetParam().edit(field);
    EXPECT_EQ(field->text(), GetParam().expected);
}

// What counts is the room left once the selection is gone. Typing c over the b alone would give
// ac, so it is refused and b stays; a Backspace leaves a, which already fills the field. With
// everything selected there is room for one character: the first of two semicolons, or the x of
// xy.
INSTANTIATE_TEST_SUITE_P(Edits, OneTypedCharacterAfterALongValue,
    testing::Values(OneCharacterCase { "TypedAtTheEnd", [](QLineEdit *f) { QTest::keyClicks(f, "cde"); }, "ab" },
        OneCharacterCase { "TypedAtTheStart",
            [](QLineEdit *f) {
                f->setCursorPosition(0);
                QTest::keyClicks(f, "c");
            },
            "ab" },
        OneCharacterCase { "TypedOverOneOfTwo",
            [](QLineEdit *f) {
                f->setSelection(1, 1);
                QTest::keyClicks(f, "c");
            },
            "ab" },
        OneCharacterCase { "PastedAtTheEnd",
            [](QLineEdit *f) {
                QApplication::clipboard()->setText("cd");
                QTest::keyClick(f, Qt::Key_V, Qt::ControlModifier);
            },
            "ab" },
        OneCharacterCase { "ShortenedThenTyped",
            [](QLineEdit *f) {
                QTest::keyClick(f, Qt::Key_Backspace);
                QTest::keyClicks(f, "c");
            },
            "a" },
        OneCharacterCase { "ReplacedWhole",
            [](QLineEdit *f) {
                f->selectAll();
                QTest::keyClicks(f, ";;");
            },
            ";" },
        OneCharacterCase { "ReplacedWholeByAPaste",
            [](QLineEdit *f) {
                f->selectAll();
                QApplication::clipboard()->setText("xy");
                QTest::keyClick(f, Qt::Key_V, Qt::ControlModifier);
            },
            "x" }),
    test::rowName);

} // namespace
} // namespace ledora::test
