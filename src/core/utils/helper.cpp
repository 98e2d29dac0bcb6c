#include "core/utils/helper.h"

#include "core/app_settings.h"
#include "core/utils/word_count.h"

#include <QCryptographicHash>
#include <QDir>
#include <QMessageAuthenticationCode>

#include <stdexcept>

namespace {

Helper::DarkModeProbe darkModeProbe = nullptr;

// The 28 marks that file names lose on export, in this order in the filter.
constexpr QStringView kFileNameMarks = u"`~!@#$%^&*()_+<>?:\"{},./;'[]";
static_assert(kFileNameMarks.size() == 28);

} // namespace

void Helper::setSystemDarkModeProbe(DarkModeProbe probe)
{
    darkModeProbe = probe;
}

bool Helper::isSystemDarkMode()
{
    return darkModeProbe ? darkModeProbe() : false;
}

QString Helper::getApplicationDocumentPath()
{
    const QString current = QDir::currentPath();
    if (current.isEmpty())
        throw std::runtime_error("the current working folder cannot be read");
    return current + QStringLiteral("/data");
}

QByteArray Helper::convertStringToUint8List(const QString& text)
{
    // Qt writes a lone surrogate (the editor can hold one) as "?"; U+FFFD is
    // what other UTF-8 encoders write, and it shows that something was lost.
    QString repaired;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            ++i;
        } else if (c.isSurrogate()) {
            if (repaired.isNull())
                repaired = text;
            repaired[i] = QChar::ReplacementCharacter;
        }
    }
    return (repaired.isNull() ? text : repaired).toUtf8();
}

QString Helper::filterFileName(const QString& name)
{
    QString out;
    out.reserve(name.size());
    for (const QChar c : name) {
        // A control character ends a name early in C strings (NUL) or splits it
        // on screen (line breaks), so none reaches a file or an entry name.
        if (!kFileNameMarks.contains(c) && c.category() != QChar::Other_Control)
            out.append(c);
    }
    return out;
}

QString Helper::formatDate(const std::optional<DateTime>& date)
{
    const DateTime value = date.value_or(DateTime::currentLocal());
    return value.toQDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

qsizetype Helper::wordCount(QStringView text)
{
    return wordcount::count(text);
}

QString Helper::hmacSha1(const QString& text)
{
    return hmacSha1(text, AppSettings::current().signingKey);
}

QString Helper::hmacSha1(const QString& text, const QString& signingKey)
{
    if (text.isEmpty())
        return {};
    const QByteArray mac = QMessageAuthenticationCode::hash(text.toUtf8(), signingKey.toUtf8(),
                                                            QCryptographicHash::Sha1);
    return QString::fromLatin1(mac.toBase64());
}
