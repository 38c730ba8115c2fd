/*
 * Small string helpers: repeating text, splitting it on a separator, and spelling the numbers one
 * to ten as Chinese numerals.
 */
#include "StrUtil.h"

namespace lm {

QString RepeatString(const QString &text, int count)
{
    return count > 0 ? text.repeated(count) : QString();
}

QStringList SplitString(const QString &text, const QString &separator)
{
    QStringList pieces;
    if (text.isEmpty() || separator.isEmpty())
        return pieces;
    qsizetype start = 0;
    // Each search starts just past the previous separator, so matches never overlap: "aaa" split
    // on "aa" gives "" and then the remainder "a".
    for (qsizetype at = text.indexOf(separator); at >= 0; at = text.indexOf(separator, start)) {
        pieces.append(text.mid(start, at - start));
        start = at + separator.size();
    }
    // A trailing separator leaves start equal to text.size(), so no empty last piece is added.
    if (start < text.size())
        pieces.append(text.mid(start));
    return pieces;
}

QString DigitToChineseNumeral(const QString &digit)
{
    static const QStringList kNumerals{
        QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三"), QStringLiteral("四"),
        QStringLiteral("五"), QStringLiteral("六"), QStringLiteral("七"), QStringLiteral("八"),
        QStringLiteral("九"), QStringLiteral("十"),
    };
    bool ok = false;
    const int n = digit.toInt(&ok);
    // Only the plain spellings "1".."10", not "01" or " 1".
    if (!ok || n < 1 || n > 10 || digit != QString::number(n))
        return QStringLiteral("0");
    // The test above keeps n within 1..10, so n - 1 always indexes one of the ten entries.
    return kNumerals[n - 1];
}

} // namespace lm
