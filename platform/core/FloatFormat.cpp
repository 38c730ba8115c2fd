/*
 * Formats doubles for display and rounds them as shown, always through lm::Decimal, so rounding
 * works on the 15-digit decimal text rather than the binary value. A pattern is split into
 * sections, choose() picks one by the value's sign and rounded result, and parseSection() reduces
 * it to counts of required and optional digits plus literal text. formatFloat() builds prefix,
 * grouped integer digits, fraction and suffix from those counts. roundByFormat() runs the same
 * choice, so a stored number equals what formatFloat() shows.
 */
#include "FloatFormat.h"

#include "Decimal.h"

#include <QList>
#include <QRegularExpression>
#include <cmath>

namespace lm {

namespace {

struct Section
{
    QString prefix;
    QString suffix;
    // Counts placeholders from the first integer '0' on: "#,#0" gives 1 and "0#0" gives 3.
    int requiredInt = 0;  // integer digits always shown
    int decimals = 0;     // decimal places at most
    // Position of the last '0' among the fraction placeholders, so "0.0#0" requires 3 places and
    // "0.#0" requires 2.
    int requiredFrac = 0; // decimal places always shown
    bool thousands = false;
    bool hasNumber = false; // a pattern of literal text only shows just that text
};

bool isNumberChar(QChar c)
{
    return c == u'0' || c == u'#' || c == u'.' || c == u',';
}

// Splits on ';' outside quoted text; quotes stay in the pieces.
QStringList splitSections(const QString &pattern)
{
    // Starts with one empty piece, so a pattern without ';' still yields exactly one section.
    QStringList sections{QString()};
    QChar quote;
    for (QChar c : pattern) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u';') {
            sections.append(QString());
            continue;
        }
        sections.last().append(c);
    }
    return sections;
}

Section parseSection(const QString &text)
{
    Section s;
    // Placeholders are read only until the first other character after them; any later '0', '#',
    // '.' or ',' is copied into the suffix as literal text.
    enum { Before, InNumber, After } where = Before;
    bool inFraction = false;
    bool seenZero = false;
    int fracPlaceholders = 0;
    QChar quote;
    for (QChar c : text) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                (where == Before ? s.prefix : s.suffix).append(c);
            continue;
        }
        if (where != After && isNumberChar(c)) {
            where = InNumber;
            s.hasNumber = true;
            if (c == u',') {
                s.thousands = true;
            } else if (c == u'.') {
                inFraction = true;
            } else if (inFraction) {
                ++fracPlaceholders;
                if (c == u'0')
                    s.requiredFrac = fracPlaceholders;
            } else {
                // Integer '#'s before the first '0' are optional; every placeholder from that '0'
                // on is required.
                seenZero = seenZero || c == u'0';
                if (seenZero)
                    ++s.requiredInt;
            }
            continue;
        }
        if (where == InNumber)
            where = After;
        if (c == u'"' || c == u'\'')
            quote = c;
        else
            (where == Before ? s.prefix : s.suffix).append(c);
    }
    s.decimals = fracPlaceholders;
    return s;
}

struct Choice
{
    Section section;
    Decimal rounded;
    bool showMinus = false;
};

// Picks the section for the value's sign and rounds the value to that section's decimals.
Choice choose(double value, const QString &pattern)
{
    const QStringList texts = splitSections(pattern);
    const auto sectionAt = [&](int i) -> const QString * {
        return i < texts.size() && !texts[i].isEmpty() ? &texts[i] : nullptr;
    };
    Choice choice;
    const QString *text = &texts[0];
    // An empty negative section counts as missing, so "0.00;;" formats negatives with the first
    // section and a leading minus.
    const bool ownNegativeSection = value < 0 && sectionAt(1);
    if (ownNegativeSection)
        text = sectionAt(1);
    choice.section = parseSection(*text);
    // Rounding uses the chosen sign's section, so the zero test sees the value as that section
    // shows it: -0.004 under 0.00;(0.00);"zero" rounds to zero and shows zero.
    choice.rounded = Decimal::fromDouble(value).roundedTo(choice.section.decimals);
    if (choice.rounded.isZero() && sectionAt(2)) {
        choice.section = parseSection(*sectionAt(2));
    } else if (ownNegativeSection) {
        // The negative section supplies its own marks, such as parentheses, so no minus is added
        // as well.
        choice.rounded.negative = false;
    }
    choice.showMinus = choice.rounded.negative;
    return choice;
}

// Pads with zeros when the exponent passes the stored digits: digits "15" with exponent 3 give
// "150". Values below 1 give empty text.
QString integerDigits(const Decimal &d)
{
    if (d.exponent <= 0)
        return QString();
    QString digits = QString::fromLatin1(d.digits.left(d.exponent));
    return digits.leftJustified(d.exponent, u'0');
}

// A negative exponent adds leading zeros: digits "12" with exponent -2 (0.0012) give "0012". There
// are no trailing zeros, since digits holds none.
QString fractionDigits(const Decimal &d)
{
    if (d.isZero())
        return QString();
    if (d.exponent >= 0)
        return QString::fromLatin1(d.digits.mid(d.exponent));
    return QString(-d.exponent, u'0') + QString::fromLatin1(d.digits);
}

QString grouped(const QString &digits)
{
    QString out;
    for (int i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out.append(u',');
        out.append(digits[i]);
    }
    return out;
}

QString nonFinite(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
}

} // namespace

QString formatFloat(double value, const QString &pattern)
{
    if (!std::isfinite(value))
        return nonFinite(value);
    if (pattern.isEmpty())
        return formatGeneral(value);
    const Choice choice = choose(value, pattern);
    const Section &s = choice.section;
    if (!s.hasNumber)
        return s.prefix + s.suffix;

    // For 1234.5 under "#,0.00", whole "1234" becomes "1,234" and fraction "5" is padded to "50",
    // giving "1,234.50".
    QString whole = integerDigits(choice.rounded);
    if (whole.size() < s.requiredInt)
        whole = QString(s.requiredInt - whole.size(), u'0') + whole;
    if (s.thousands)
        whole = grouped(whole);
    QString fraction = fractionDigits(choice.rounded);
    if (fraction.size() < s.requiredFrac)
        fraction = fraction.leftJustified(s.requiredFrac, u'0');

    // The minus goes before the prefix, so a single section "$0.00" shows -5 as "-$5.00".
    QString out = choice.showMinus ? QStringLiteral("-") : QString();
    out += s.prefix + whole;
    if (!fraction.isEmpty())
        out += u'.' + fraction;
    return out + s.suffix;
}

double roundByFormat(double value, const QString &pattern)
{
    if (!std::isfinite(value) || pattern.isEmpty())
        return value;
    const Choice choice = choose(value, pattern);
    if (!choice.section.hasNumber)
        return value;
    // The sign comes from the original value because choose() clears it for a negative section; a
    // zero result is +0.0 since fabs drops the sign.
    const double magnitude = std::fabs(choice.rounded.toDouble());
    return value < 0 && magnitude != 0 ? -magnitude : magnitude;
}

QString editFormatOf(const QString &displayPattern)
{
    QString edit = displayPattern;
    return edit.remove(u',');
}

QString withoutGroupSeparators(const QString &text, const QString &displayPattern)
{
    // The edit pattern is the display pattern without its separators: they differ when the
    // display pattern groups.
    if (editFormatOf(displayPattern) == displayPattern)
        return text;
    // An optional sign, one to three digits, at least one ",ddd" group, then an optional fraction;
    // "15,00" or "1,5000" fail and come back unchanged.
    static const QRegularExpression grouped(QStringLiteral("^[+-]?[0-9]{1,3}(,[0-9]{3})+(\\.[0-9]*)?$"));
    return grouped.match(text).hasMatch() ? QString(text).remove(u',') : text;
}

QString formatFixed(double value, int decimals)
{
    if (!std::isfinite(value))
        return nonFinite(value);
    decimals = qMax(decimals, 0);
    const Decimal d = Decimal::fromDouble(value).roundedTo(decimals);
    QString whole = integerDigits(d);
    if (whole.isEmpty())
        whole = QStringLiteral("0");
    QString out = d.negative ? QStringLiteral("-") : QString();
    out += whole;
    if (decimals > 0)
        out += u'.' + fractionDigits(d).leftJustified(decimals, u'0');
    return out;
}

QString formatGeneral(double value, int significant)
{
    if (!std::isfinite(value))
        return nonFinite(value);
    const Decimal d = Decimal::fromDouble(value, significant);
    if (d.isZero())
        return QStringLiteral("0");
    QString out = d.negative ? QStringLiteral("-") : QString();
    // Scientific form when the exponent is above `significant` or below -3: 1.5e20 has digits "15"
    // and exponent 21, giving "1.5E20"; 0.00001 (exponent -4) gives "1E-5", while 0.0001 (exponent
    // -3) stays plain.
    if (d.exponent > significant || d.exponent < -3) {
        out += QChar::fromLatin1(d.digits[0]);
        if (d.digits.size() > 1)
            out += u'.' + QString::fromLatin1(d.digits.mid(1));
        return out + u'E' + QString::number(d.exponent - 1);
    }
    const QString whole = integerDigits(d);
    out += whole.isEmpty() ? QStringLiteral("0") : whole;
    const QString fraction = fractionDigits(d);
    if (!fraction.isEmpty())
        out += u'.' + fraction;
    return out;
}

} // namespace lm
