// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QValidator>

class QLineEdit;

namespace ledora::ui {

// What a one-line field takes in, typed, pasted or dropped: of an inserted text only its first
// line, and any other character below code 32 as a blank, so that no such character reaches a
// task line or an export character. A text the program puts into the field is cleaned alike but
// otherwise taken as it is: neither turned to capitals nor held to the typed-character limit.
class FieldInput final : public QValidator
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FieldInput)

public:
    enum class Rule {
        AsTyped,
        UpperCase, // every letter typed turns into its capital
        OneTypedCharacter, // typing never makes the field longer than one character
    };

    // Becomes the field's validator.
    FieldInput(QLineEdit *field, Rule rule);

    State validate(QString &input, int &pos) const override;

    // The text up to its first line end, each other control character a blank.
    static QString cleaned(const QString &text);

private:
    QLineEdit *m_field;
    Rule m_rule;
    QString m_previous; // the text before the change being judged
};

} // namespace ledora::ui
