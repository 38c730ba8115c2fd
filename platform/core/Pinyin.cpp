#include "Pinyin.h"

#include "Gbk.h"
#include "PinyinTable.h"

#include <QList>
#include <iterator>

namespace lm {

namespace {

struct Range
{
    int last; // highest code of the letter; each range starts after the previous one
    char letter;
};

// First-level GB2312 characters are ordered by pinyin, so a letter is a range of codes.
constexpr int kFirstLevelStart = 0xB0A1;
constexpr Range kFirstLevel[] = {
    {0xB0C4, 'A'}, {0xB2C0, 'B'}, {0xB4ED, 'C'}, {0xB6E9, 'D'}, {0xB7A1, 'E'}, {0xB8C0, 'F'},
    {0xB9FD, 'G'}, {0xBBF6, 'H'}, {0xBFA5, 'J'}, {0xC0AB, 'K'}, {0xC2E7, 'L'}, {0xC4C2, 'M'},
    {0xC5B5, 'N'}, {0xC5BD, 'O'}, {0xC6D9, 'P'}, {0xC8BA, 'Q'}, {0xC8F5, 'R'}, {0xCBF9, 'S'},
    {0xCDD9, 'T'}, {0xCEF3, 'W'}, {0xD1B8, 'X'}, {0xD4D0, 'Y'}, {0xD7F9, 'Z'},
};

constexpr int kMaxLength = 5;

} // namespace

char pinyinInitialOfCode(int code)
{
    const int first = code >> 8;
    const int second = code & 0xFF;
    // Codes whose second byte lies outside A1-FE are GBK extensions, not GB2312 characters,
    // even where they fall numerically inside a range.
    if (second < 0xA1 || second > 0xFE)
        return 'V';
    if (code >= kFirstLevelStart && code <= kFirstLevel[std::size(kFirstLevel) - 1].last) {
        for (const Range &range : kFirstLevel)
            if (code <= range.last)
                return range.letter;
    }
    if (first >= 0xD8 && first <= 0xF7)
        return kSecondLevelInitials[(first - 0xD8) * 94 + (second - 0xA1)];
    return 'V';
}

QString PinyinInitials(const QString &text)
{
    QString initials;
    for (char32_t codePoint : text.toUcs4()) {
        if (initials.size() == kMaxLength)
            break;
        if (codePoint < 0x80) {
            initials.append(QChar(char16_t(codePoint)));
            continue;
        }
        const QByteArray bytes = gbkBytes(codePoint);
        const int code = bytes.size() == 2 ? (quint8(bytes[0]) << 8) | quint8(bytes[1]) : 0;
        initials.append(QLatin1Char(pinyinInitialOfCode(code)));
    }
    return initials;
}

} // namespace lm
