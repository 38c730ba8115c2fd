/*
 * Converts between QString and GBK bytes through ICU, and measures text in GBK bytes and
 * fixed-pitch display cells. toGbk() and fromGbk() share a per-thread converter that substitutes
 * "?" for characters GBK lacks. gbkBytes() uses a separate strict per-thread converter, whose
 * failure means a character has no GBK form. The byte and cell measures build on gbkBytes() one
 * code point at a time, and the cutting and padding functions walk the text with those measures,
 * so a character is never split.
 */
#include "Gbk.h"

#include "Errors.h"

#include <QList>
#include <memory>
#include <unicode/uchar.h>
#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>

namespace lm {

namespace {

struct ConverterCloser
{
    void operator()(UConverter *converter) const { ucnv_close(converter); }
};
using ConverterPtr = std::unique_ptr<UConverter, ConverterCloser>;

ConverterPtr openGbk(bool substitute)
{
    UErrorCode error = U_ZERO_ERROR;
    ConverterPtr converter(ucnv_open("GBK", &error));
    if (U_FAILURE(error))
        throw DataError(QStringLiteral("无法打开 GBK 编码转换器：%1").arg(QString::fromLatin1(u_errorName(error))));
    if (substitute) {
        // An unmappable character becomes one "?" byte instead of failing the conversion.
        ucnv_setSubstChars(converter.get(), "?", 1, &error);
    } else {
        // The stop callback makes an unmappable character fail the call, which gbkBytes() reads as
        // "no GBK form".
        ucnv_setFromUCallBack(converter.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr,
                              nullptr, nullptr, &error);
    }
    return converter;
}

// ICU converters keep state, so each thread gets its own.
UConverter *substitutingConverter()
{
    // Opened on the thread's first call and closed when the thread ends; a failed open throws
    // DataError from this call.
    thread_local ConverterPtr converter = openGbk(true);
    return converter.get();
}

UConverter *strictConverter()
{
    thread_local ConverterPtr converter = openGbk(false);
    return converter.get();
}

// Bytes each character takes in toGbk(): its GBK bytes, or one "?".
int characterBytes(char32_t codePoint)
{
    if (codePoint < 0x80)
        return 1;
    const int n = int(gbkBytes(codePoint).size());
    // toGbk() writes a character outside GBK as one "?", so it counts one byte.
    return n > 0 ? n : 1;
}

int characterCells(char32_t codePoint)
{
    if (codePoint < 0x80)
        return 1;
    const int n = int(gbkBytes(codePoint).size());
    if (n > 0)
        return n;
    const int width = u_getIntPropertyValue(UChar32(codePoint), UCHAR_EAST_ASIAN_WIDTH);
    // Outside GBK the Unicode East Asian Width decides: wide and fullwidth characters take two
    // cells, all others one.
    return width == U_EA_WIDE || width == U_EA_FULLWIDTH ? 2 : 1;
}

// The longest start of `text` whose characters' measures add up to at most `limit`.
template <typename Measure>
QString leftWithin(const QString &text, int limit, int *used, Measure measure)
{
    int total = 0;
    qsizetype end = 0;
    for (qsizetype i = 0; i < text.size();) {
        // A valid surrogate pair is measured as one code point; a lone surrogate is measured by
        // itself.
        const char32_t codePoint = text.at(i).isHighSurrogate() && i + 1 < text.size()
                                       && text.at(i + 1).isLowSurrogate()
                                   ? QChar::surrogateToUcs4(text.at(i), text.at(i + 1))
                                   : text.at(i).unicode();
        const int units = codePoint > 0xFFFF ? 2 : 1;
        const int size = measure(codePoint);
        // Stops at the first character that does not fit, even if shorter ones follow: "ab中c" with
        // limit 3 gives "ab" and used 2.
        if (total + size > limit)
            break;
        total += size;
        i += units;
        end = i;
    }
    if (used)
        *used = total;
    return text.left(end);
}

template <typename Measure>
int measureAll(const QString &text, Measure measure)
{
    int total = 0;
    for (char32_t codePoint : text.toUcs4())
        total += measure(codePoint);
    return total;
}

} // namespace

QByteArray toGbk(const QString &text)
{
    if (text.isEmpty())
        return QByteArray();
    UErrorCode error = U_ZERO_ERROR;
    // Two bytes per UTF-16 unit is the most GBK ever needs.
    QByteArray bytes(text.size() * 2 + 1, Qt::Uninitialized);
    // Returns the number of bytes written; the extra byte in the buffer leaves room for the
    // terminator ICU adds when space allows.
    const int32_t n = ucnv_fromUChars(substitutingConverter(), bytes.data(), int32_t(bytes.size()),
                                      reinterpret_cast<const UChar *>(text.utf16()),
                                      int32_t(text.size()), &error);
    if (U_FAILURE(error))
        throw DataError(QStringLiteral("GBK 编码失败：%1").arg(QString::fromLatin1(u_errorName(error))));
    bytes.truncate(n);
    return bytes;
}

QString fromGbk(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return QString();
    UErrorCode error = U_ZERO_ERROR;
    // Never more UTF-16 units than bytes.
    QString text(bytes.size() + 1, Qt::Uninitialized);
    const int32_t n = ucnv_toUChars(substitutingConverter(), reinterpret_cast<UChar *>(text.data()),
                                    int32_t(text.size()), bytes.constData(), int32_t(bytes.size()),
                                    &error);
    if (U_FAILURE(error))
        throw DataError(QStringLiteral("GBK 解码失败：%1").arg(QString::fromLatin1(u_errorName(error))));
    text.truncate(n);
    return text;
}

QByteArray gbkBytes(char32_t codePoint)
{
    if (codePoint < 0x80)
        return QByteArray(1, char(codePoint));
    UChar units[2];
    int32_t length = 0;
    UBool failed = false;
    // Encodes the code point as one or two UTF-16 units; a value beyond U+10FFFF sets failed.
    U16_APPEND(units, length, 2, UChar32(codePoint), failed);
    if (failed)
        return QByteArray();
    char out[8];
    UErrorCode error = U_ZERO_ERROR;
    // Any error from the strict converter, an unmappable character included, gives empty bytes.
    const int32_t n = ucnv_fromUChars(strictConverter(), out, int32_t(sizeof out), units, length, &error);
    if (U_FAILURE(error))
        return QByteArray();
    return QByteArray(out, n);
}

int gbkByteLength(const QString &text)
{
    return measureAll(text, characterBytes);
}

QString gbkLeft(const QString &text, int maxBytes)
{
    return leftWithin(text, maxBytes, nullptr, characterBytes);
}

int displayCells(const QString &text)
{
    return measureAll(text, characterCells);
}

QString padToCells(const QString &text, int cells)
{
    const int width = displayCells(text);
    // "中a" is three cells, so padding to 5 adds two blanks.
    return width >= cells ? text : text + QString(cells - width, u' ');
}

QString fitToCells(const QString &text, int cells)
{
    int used = 0;
    const QString cut = leftWithin(text, cells, &used, characterCells);
    // A cut that stops one cell short before a two-cell character is filled with a blank: "中文字" at
    // 5 cells keeps "中文" and adds one blank.
    return used >= cells ? cut : cut + QString(cells - used, u' ');
}

} // namespace lm
