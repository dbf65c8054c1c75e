// SPDX-License-Identifier: GPL-3.0-or-later
#include "FieldInput.h"

#include <QLineEdit>

#include <algorithm>

namespace ledora::ui {

FieldInput::FieldInput(QLineEdit *field, Rule rule)
    : QValidator(field)
    , m_field(field)
    , m_rule(rule)
    , m_previous(field->text())
{
    connect(field, &QLineEdit::textChanged, this, [this](const QString &text) { m_previous = text; });
    field->setValidator(this);
}

QString FieldInput::cleaned(const QString &text)
{
    QString result;
    result.reserve(text.size());
    for (const QChar c : text) {
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            break;
        result.append(c.unicode() < 32 ? QLatin1Char(' ') : c);
    }
    return result;
}

QValidator::State FieldInput::validate(QString &input, int &pos) const
{
    // A text set by the program leaves the field unmodified; anything the user does marks it.
    if (!m_field->isModified()) {
        input = cleaned(input);
        pos = std::min(pos, static_cast<int>(input.size()));
        return Acceptable;
    }

    // The inserted text ends at the cursor: what follows the cursor stood after the insertion
    // point before, and what comes before the insertion is the unchanged beginning.
    const QString &before = m_previous;
    const qsizetype size = input.size();
    qsizetype suffix = 0;
    const qsizetype afterCursor = pos >= 0 && pos <= size ? size - pos : size;
    while (suffix < afterCursor && suffix < before.size()
        && input[size - 1 - suffix] == before[before.size() - 1 - suffix])
        ++suffix;
    qsizetype prefix = 0;
    const qsizetype prefixLimit = std::min(size, before.size()) - suffix;
    while (prefix < prefixLimit && input[prefix] == before[prefix])
        ++prefix;

    QString inserted = cleaned(input.mid(prefix, size - suffix - prefix));
    if (m_rule == Rule::UpperCase)
        inserted = inserted.toUpper();
    if (m_rule == Rule::OneTypedCharacter) {
        const qsizetype kept = prefix + suffix;
        const qsizetype room = std::max<qsizetype>(0, 1 - kept);
        if (inserted.size() > room) {
            if (room == 0)
                return Invalid;
            inserted.truncate(room);
        }
    }
    input = input.left(prefix) + inserted + input.right(suffix);
    pos = static_cast<int>(prefix + inserted.size());
    return Acceptable;
}

} // namespace ledora::ui
