#include "server/engine/PinyinCollator.h"

#include "server/engine/SqlEngine.h"

#include <unicode/ucol.h>

namespace lm {

namespace {

char asciiLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

// Breaks ICU's ties so that two texts are equal exactly when they differ only in the case
// of ASCII letters, as NOCASE decides; UNIQUE and GROUP BY under this collation then agree
// with the rest of the schema.
int compareAsciiNoCase(QByteArrayView a, QByteArrayView b)
{
    const qsizetype n = qMin(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const unsigned char x = asciiLower(a[i]);
        const unsigned char y = asciiLower(b[i]);
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

} // namespace

PinyinCollator::PinyinCollator()
{
    UErrorCode status = U_ZERO_ERROR;
    m_collator = ucol_open("zh", &status); // the Chinese default tailoring is pinyin
    if (U_SUCCESS(status)) {
        // Secondary strength ignores case; the root script order puts Latin before Han, as GBK
        // code order does (ICU's zh order would put Han first).
        ucol_setStrength(m_collator, UCOL_SECONDARY);
        const int32_t rootOrder[] = {UCOL_REORDER_CODE_NONE};
        ucol_setReorderCodes(m_collator, rootOrder, 1, &status);
    }
    if (U_FAILURE(status)) {
        ucol_close(m_collator);
        throw SqlError(QStringLiteral("无法载入汉字拼音排序规则（%1）")
                           .arg(QString::fromLatin1(u_errorName(status))));
    }
}

PinyinCollator::~PinyinCollator()
{
    ucol_close(m_collator);
}

int PinyinCollator::compare(QByteArrayView a, QByteArrayView b) const
{
    UErrorCode status = U_ZERO_ERROR;
    const UCollationResult order = ucol_strcollUTF8(m_collator, a.data(), int32_t(a.size()),
                                                    b.data(), int32_t(b.size()), &status);
    if (U_SUCCESS(status) && order != UCOL_EQUAL)
        return order == UCOL_LESS ? -1 : 1;
    return compareAsciiNoCase(a, b);
}

} // namespace lm
