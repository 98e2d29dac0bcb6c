#include "platform/text/text_file_reader.h"

#include <QFile>
#include <QStringDecoder>

#include <unicode/ucnv.h>
#include <unicode/ucsdet.h>

#include <memory>

namespace {

using Result = TextFileReader::Result;
using Refusal = TextFileReader::Refusal;

// A sequence cut off at the end is an error too, and a byte-order mark after
// the one taken off is the text's own.
constexpr QStringConverter::Flags kStrict =
    QStringConverter::Flag::ConvertInitialBom | QStringConverter::Flag::Stateless;

Result refused(Refusal why)
{
    return Result{.refusal = why};
}

// Bytes that no text file holds: a NUL, or control characters beyond the odd
// one (an old editor's end-of-file mark, a form feed). A binary file that
// some encoding happens to accept shows itself here.
bool isControl(char16_t u)
{
    return (u < 0x20 && u != u'\t' && u != u'\n' && u != u'\r' && u != u'\f' && u != u'\v') ||
           u == 0x7F;
}

template <typename Units> bool looksLikeText(const Units& units)
{
    qsizetype controls = 0;
    for (const auto unit : units) {
        const auto u = char16_t(static_cast<unsigned char>(unit));
        if (u == 0)
            return false;
        if (isControl(u))
            ++controls;
    }
    return controls * 100 <= units.size();
}

bool looksLikeText(const QString& text)
{
    qsizetype controls = 0;
    for (const QChar c : text) {
        if (c.unicode() == 0)
            return false;
        if (isControl(c.unicode()))
            ++controls;
    }
    return controls * 100 <= text.size();
}

// Every unit a character that some script writes, in pairs where it takes
// two: random bytes read as UTF-16 hit unassigned and private-use code
// points and broken pairs within a few dozen units.
bool isWrittenText(QStringView text)
{
    qsizetype odd = 0;
    qsizetype characters = 0;
    for (qsizetype i = 0; i < text.size(); ++i, ++characters) {
        char32_t c = text[i].unicode();
        if (QChar::isHighSurrogate(c)) {
            if (i + 1 == text.size() || !text[i + 1].isLowSurrogate())
                return false;
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        } else if (QChar::isLowSurrogate(c)) {
            return false;
        }
        const QChar::Category category = QChar::category(c);
        if (category == QChar::Other_NotAssigned || category == QChar::Other_PrivateUse)
            ++odd;
    }
    return characters > 0 && odd * 100 <= characters;
}

// Bytes that a text in UTF-16 without its mark would be, in either order.
bool looksLikeUnmarkedUtf16(QByteArrayView bytes)
{
    if (bytes.size() < 2 || bytes.size() % 2 != 0)
        return false;
    for (const auto encoding : {QStringConverter::Utf16LE, QStringConverter::Utf16BE}) {
        QStringDecoder decoder(encoding, kStrict);
        const QString text = decoder.decode(bytes);
        if (!decoder.hasError() && looksLikeText(text) && isWrittenText(text))
            return true;
    }
    return false;
}

Result taken(QString text, const QString& encoding)
{
    if (!looksLikeText(text))
        return refused(Refusal::notText);
    // Only blanks and line breaks would wipe the page as surely as nothing.
    if (text.trimmed().isEmpty())
        return refused(Refusal::empty);
    return Result{.text = std::move(text), .encoding = encoding};
}

Result withQt(QByteArrayView bytes, QStringConverter::Encoding encoding, const QString& name)
{
    // A byte left over is no whole UTF-16 unit.
    if (encoding != QStringConverter::Utf8 && bytes.size() % 2 != 0)
        return refused(Refusal::notText);
    // The byte-order mark has been taken off already; another one at the
    // start is the writer's.
    QStringDecoder decoder(encoding, kStrict);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return refused(Refusal::notText);
    return taken(std::move(text), name);
}

struct DetectorClose {
    void operator()(UCharsetDetector* d) const { ucsdet_close(d); }
};
struct ConverterClose {
    void operator()(UConverter* c) const { ucnv_close(c); }
};

// The bytes in the named encoding, strictly: a sequence the encoding does not
// define stops the conversion. None when it stops.
std::optional<QString> withIcu(QByteArrayView bytes, const char* name)
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UConverter, ConverterClose> converter(ucnv_open(name, &status));
    if (U_FAILURE(status))
        return std::nullopt;
    ucnv_setToUCallBack(converter.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr,
                        &status);
    if (U_FAILURE(status))
        return std::nullopt;
    // No encoding the detector names gives more UTF-16 units than bytes.
    QString text(bytes.size() + 1, Qt::Uninitialized);
    const int32_t length =
        ucnv_toUChars(converter.get(), reinterpret_cast<UChar*>(text.data()), int32_t(text.size()),
                      bytes.data(), int32_t(bytes.size()), &status);
    if (U_FAILURE(status) || status == U_STRING_NOT_TERMINATED_WARNING)
        return std::nullopt;
    text.truncate(length);
    return text;
}

bool isUnicodeName(QLatin1StringView name)
{
    return name.startsWith(QLatin1StringView("UTF-"));
}

} // namespace

TextFileReader::Result TextFileReader::read(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Result{.refusal = Refusal::unreadable, .error = file.errorString()};
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return Result{.refusal = Refusal::unreadable, .error = file.errorString()};
    return decode(bytes);
}

TextFileReader::Result TextFileReader::decode(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return refused(Refusal::empty);
    const QByteArrayView view(bytes);
    if (view.startsWith("\xEF\xBB\xBF"))
        return withQt(view.sliced(3), QStringConverter::Utf8, QStringLiteral("UTF-8"));
    if (view.startsWith("\xFF\xFE"))
        return withQt(view.sliced(2), QStringConverter::Utf16LE, QStringLiteral("UTF-16LE"));
    if (view.startsWith("\xFE\xFF"))
        return withQt(view.sliced(2), QStringConverter::Utf16BE, QStringLiteral("UTF-16BE"));
    // UTF-16 without its mark, or any binary file: in every other encoding
    // a byte below 0x20 is a control character of its own, and text holds
    // none of them (a NUL least of all). The writer learns which it is: a
    // text saved again in UTF-8 comes in.
    if (!looksLikeText(view))
        return refused(looksLikeUnmarkedUtf16(view) ? Refusal::unmarkedUtf16 : Refusal::notText);
    {
        QStringDecoder utf8(QStringConverter::Utf8, kStrict);
        QString text = utf8.decode(view);
        if (!utf8.hasError())
            return taken(std::move(text), QStringLiteral("UTF-8"));
    }

    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UCharsetDetector, DetectorClose> detector(ucsdet_open(&status));
    if (U_FAILURE(status))
        return refused(Refusal::unknownEncoding);
    ucsdet_setText(detector.get(), bytes.constData(), int32_t(bytes.size()), &status);
    int32_t count = 0;
    const UCharsetMatch** matches = ucsdet_detectAll(detector.get(), &count, &status);
    if (U_FAILURE(status))
        return refused(Refusal::unknownEncoding);
    // The best guesses first; one that the bytes break is no guess.
    bool anyConfident = false;
    for (int32_t i = 0; i < count; ++i) {
        UErrorCode matchStatus = U_ZERO_ERROR;
        const int32_t confidence = ucsdet_getConfidence(matches[i], &matchStatus);
        const char* name = ucsdet_getName(matches[i], &matchStatus);
        if (U_FAILURE(matchStatus) || confidence < kLeastConfidence)
            break;
        // Unicode without its mark was ruled out above.
        if (isUnicodeName(QLatin1StringView(name)))
            continue;
        anyConfident = true;
        if (std::optional<QString> text = withIcu(view, name))
            return taken(std::move(*text), QString::fromLatin1(name));
    }
    return refused(anyConfident ? Refusal::notText : Refusal::unknownEncoding);
}
