// SPDX-License-Identifier: GPL-3.0-or-later
#include "StampText.h"

#include "DatePattern.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <vector>

namespace ledora {

namespace {

// One element of a date pattern, or of the time that follows the date in a stamp text.
enum class Field {
    Literal,
    Day, // d: 1..31 without leading zero
    DayPadded, // dd
    ShortDayName, // ddd
    LongDayName, // dddd
    Month, // M
    MonthPadded, // MM
    ShortMonthName, // MMM
    LongMonthName, // MMMM
    ShortYear, // yy: two digits
    LongYear, // y, yyy, yyyy...: at least four digits
    Hour,
    Minute,
    Second,
    Blanks, // one or more blanks
};

struct Token
{
    Field field = Field::Literal;
    std::string text; // the characters of a literal
};

void appendLiteral(std::vector<Token> &tokens, std::string_view text)
{
    if (!tokens.empty() && tokens.back().field == Field::Literal)
        tokens.back().text += text;
    else
        tokens.push_back({ Field::Literal, std::string(text) });
}

// The fields of a date pattern (see splitPattern for its quotes and literals): a run of d or M counts up to
// four letters (a longer run starts a new field), a run of y is the two-digit year when exactly two letters
// long and the full year otherwise.
std::vector<Token> tokenizeDatePattern(std::string_view pattern)
{
    static constexpr Field dayFields[] = { Field::Day, Field::DayPadded, Field::ShortDayName, Field::LongDayName };
    static constexpr Field monthFields[]
        = { Field::Month, Field::MonthPadded, Field::ShortMonthName, Field::LongMonthName };
    std::vector<Token> tokens;
    for (const PatternPart &part : splitPattern(pattern, "dMy")) {
        if (part.letter == 0) {
            appendLiteral(tokens, part.text);
        } else if (part.letter == 'y') {
            tokens.push_back({ part.length == 2 ? Field::ShortYear : Field::LongYear, {} });
        } else {
            for (std::size_t left = part.length; left > 0;) {
                const std::size_t run = left < 4 ? left : 4;
                tokens.push_back({ (part.letter == 'd' ? dayFields : monthFields)[run - 1], {} });
                left -= run;
            }
        }
    }
    return tokens;
}

void appendNumber(std::string &out, int value, int width)
{
    if (value < 0) {
        out += '-';
        value = -value;
    }
    const std::string digits = std::to_string(value);
    if (digits.size() < static_cast<std::size_t>(width))
        out.append(static_cast<std::size_t>(width) - digits.size(), '0');
    out += digits;
}

// Monday = 0 .. Sunday = 6.
unsigned weekdayIndex(const LocalDateTime &local)
{
    const std::chrono::year_month_day date { std::chrono::year { local.year },
        std::chrono::month { static_cast<unsigned>(local.month) },
        std::chrono::day { static_cast<unsigned>(local.day) } };
    return std::chrono::weekday { std::chrono::sys_days { date } }.iso_encoding() - 1;
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

char asciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Whether name stands at the start of text, ignoring the case of ASCII letters only.
bool startsWithName(std::string_view text, std::string_view name)
{
    if (name.empty() || name.size() > text.size())
        return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (asciiLower(text[i]) != asciiLower(name[i]))
            return false;
    }
    return true;
}

// The year ending in the two digits that lies nearest to referenceYear; of two years fifty
// years away the earlier one.
int nearestYear(int twoDigits, int referenceYear)
{
    int past = referenceYear - ((referenceYear - twoDigits) % 100 + 100) % 100;
    return referenceYear - past > 50 ? past + 100 : past;
}

struct Reading
{
    std::optional<int> year;
    std::optional<int> month;
    std::optional<int> day;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

// Reads a text against a token list. Numeric fields of one or two digits and names that are
// prefixes of one another make a text readable in more than one way, so each choice is tried in
// turn until the whole text is used up by a valid date and time.
class StampReader final
{
public:
    StampReader(std::string_view text, const RegionalSettings &settings, int referenceYear)
        : m_text(text)
        , m_settings(settings)
        , m_referenceYear(referenceYear)
    { }

    std::optional<LocalDateTime> read(const std::vector<Token> &tokens)
    {
        m_tokens = &tokens;
        m_result.reset();
        readFrom(0, 0, {});
        return m_result;
    }

private:
    bool readFrom(std::size_t token, std::size_t pos, Reading reading)
    {
        if (token == m_tokens->size())
            return finish(pos, reading);
        const Token &current = (*m_tokens)[token];
        const std::string_view rest = m_text.substr(pos);
        switch (current.field) {
        case Field::Literal:
            return rest.starts_with(current.text) && readFrom(token + 1, pos + current.text.size(), reading);
        case Field::ShortYear:
        case Field::LongYear: {
            const std::size_t width = current.field == Field::ShortYear ? 2 : 4;
            const std::optional<int> value = number(rest, width);
            if (!value)
                return false;
            const int year = width == 2 ? nearestYear(*value, m_referenceYear) : *value;
            return assign(reading.year, year) && readFrom(token + 1, pos + width, reading);
        }
        case Field::ShortMonthName:
        case Field::LongMonthName: {
            const auto &names
                = current.field == Field::ShortMonthName ? m_settings.shortMonthNames : m_settings.monthNames;
            for (std::size_t m = 0; m < names.size(); ++m) {
                Reading next = reading;
                if (startsWithName(rest, names[m]) && assign(next.month, static_cast<int>(m) + 1)
                    && readFrom(token + 1, pos + names[m].size(), next))
                    return true;
            }
            return false;
        }
        case Field::ShortDayName:
        case Field::LongDayName: {
            // The day name is read but not held against the date.
            const auto &names = current.field == Field::ShortDayName ? m_settings.shortDayNames : m_settings.dayNames;
            for (const std::string &name : names) {
                if (startsWithName(rest, name) && readFrom(token + 1, pos + name.size(), reading))
                    return true;
            }
            return false;
        }
        case Field::Blanks: {
            const std::size_t count = std::min(rest.find_first_not_of(' '), rest.size());
            return count > 0 && readFrom(token + 1, pos + count, reading);
        }
        default:
            break;
        }
        // One or two digits; two are tried first.
        for (std::size_t width = 2; width >= 1; --width) {
            const std::optional<int> value = number(rest, width);
            if (!value)
                continue;
            Reading next = reading;
            bool fits = false;
            switch (current.field) {
            case Field::Day:
            case Field::DayPadded:
                fits = *value >= 1 && *value <= 31 && assign(next.day, *value);
                break;
            case Field::Month:
            case Field::MonthPadded:
                fits = *value >= 1 && *value <= 12 && assign(next.month, *value);
                break;
            case Field::Hour:
                next.hour = *value;
                fits = *value <= 23;
                break;
            case Field::Minute:
                next.minute = *value;
                fits = *value <= 59;
                break;
            case Field::Second:
                next.second = *value;
                fits = *value <= 59;
                break;
            default:
                break;
            }
            if (fits && readFrom(token + 1, pos + width, next))
                return true;
        }
        return false;
    }

    bool finish(std::size_t pos, const Reading &reading)
    {
        if (pos != m_text.size() || !reading.month || !reading.day)
            return false;
        const int year = reading.year.value_or(m_referenceYear);
        const std::chrono::year_month_day date { std::chrono::year { year },
            std::chrono::month { static_cast<unsigned>(*reading.month) },
            std::chrono::day { static_cast<unsigned>(*reading.day) } };
        if (!date.ok())
            return false;
        m_result
            = LocalDateTime { year, *reading.month, *reading.day, reading.hour, reading.minute, reading.second, 0 };
        return true;
    }

    // A field that occurs twice in the pattern must read the same both times.
    static bool assign(std::optional<int> &slot, int value)
    {
        if (slot && *slot != value)
            return false;
        slot = value;
        return true;
    }

    // Exactly width ASCII digits at the start of text.
    static std::optional<int> number(std::string_view text, std::size_t width)
    {
        if (text.size() < width)
            return std::nullopt;
        int value = 0;
        for (std::size_t i = 0; i < width; ++i) {
            if (!isDigit(text[i]))
                return std::nullopt;
            value = value * 10 + (text[i] - '0');
        }
        return value;
    }

    std::string_view m_text;
    const RegionalSettings &m_settings;
    int m_referenceYear;
    const std::vector<Token> *m_tokens = nullptr;
    std::optional<LocalDateTime> m_result;
};

} // namespace

std::string formatDate(const LocalDateTime &local, const RegionalSettings &settings)
{
    std::string out;
    for (const Token &token : tokenizeDatePattern(settings.shortDateFormat)) {
        switch (token.field) {
        case Field::Literal:
            out += token.text;
            break;
        case Field::Day:
            appendNumber(out, local.day, 1);
            break;
        case Field::DayPadded:
            appendNumber(out, local.day, 2);
            break;
        case Field::ShortDayName:
            out += settings.shortDayNames[weekdayIndex(local)];
            break;
        case Field::LongDayName:
            out += settings.dayNames[weekdayIndex(local)];
            break;
        case Field::Month:
            appendNumber(out, local.month, 1);
            break;
        case Field::MonthPadded:
            appendNumber(out, local.month, 2);
            break;
        case Field::ShortMonthName:
            out += settings.shortMonthNames[static_cast<std::size_t>(local.month - 1)];
            break;
        case Field::LongMonthName:
            out += settings.monthNames[static_cast<std::size_t>(local.month - 1)];
            break;
        case Field::ShortYear:
            appendNumber(out, (local.year % 100 + 100) % 100, 2);
            break;
        case Field::LongYear:
            appendNumber(out, local.year, 4);
            break;
        default:
            break;
        }
    }
    return out;
}

std::string formatTime(const LocalDateTime &local, const RegionalSettings &settings)
{
    std::string out;
    appendNumber(out, local.hour, 2);
    out += settings.timeSeparator;
    appendNumber(out, local.minute, 2);
    out += settings.timeSeparator;
    appendNumber(out, local.second, 2);
    return out;
}

std::string weekdayName(const LocalDateTime &local, const RegionalSettings &settings)
{
    return settings.dayNames[weekdayIndex(local)];
}

std::string formatStamp(const LocalDateTime &local, const RegionalSettings &settings)
{
    std::string out = formatDate(local, settings);
    if (local.hour != 0 || local.minute != 0 || local.second != 0) {
        out += ' ';
        out += formatTime(local, settings);
    }
    return out;
}

std::optional<LocalDateTime> parseStamp(std::string_view text, const RegionalSettings &settings, int referenceYear)
{
    std::vector<Token> tokens = tokenizeDatePattern(settings.shortDateFormat);
    StampReader reader(text, settings, referenceYear);
    if (std::optional<LocalDateTime> midnight = reader.read(tokens))
        return midnight;
    std::vector<Token> withTime = tokens;
    appendLiteral(withTime, " ");
    withTime.push_back({ Field::Hour, {} });
    appendLiteral(withTime, settings.timeSeparator);
    withTime.push_back({ Field::Minute, {} });
    appendLiteral(withTime, settings.timeSeparator);
    withTime.push_back({ Field::Second, {} });
    if (std::optional<LocalDateTime> full = reader.read(withTime))
        return full;

    // A stamp written by hand, read as the regional date and time conversion reads one: blanks
    // around it, any number of blanks between date and time, and the seconds left out.
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return std::nullopt;
    const std::string_view bare = text.substr(first, text.find_last_not_of(' ') + 1 - first);
    StampReader handWritten(bare, settings, referenceYear);
    if (std::optional<LocalDateTime> midnight = handWritten.read(tokens))
        return midnight;
    tokens.push_back({ Field::Blanks, {} });
    tokens.push_back({ Field::Hour, {} });
    appendLiteral(tokens, settings.timeSeparator);
    tokens.push_back({ Field::Minute, {} });
    if (std::optional<LocalDateTime> minutes = handWritten.read(tokens))
        return minutes;
    appendLiteral(tokens, settings.timeSeparator);
    tokens.push_back({ Field::Second, {} });
    return handWritten.read(tokens);
}

} // namespace ledora
