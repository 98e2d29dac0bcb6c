#pragma once

#include "core/date_time.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <optional>

// Small questions that many layers ask, and the text rules that the system
// applies in more than one place.
class Helper {
  public:
    Helper() = delete;

    // Reading the system appearance needs Qt Gui, which the core layer does
    // not link: the application installs the probe once its QGuiApplication
    // exists. Without one (a core application) the answer is false.
    using DarkModeProbe = bool (*)();
    static void setSystemDarkModeProbe(DarkModeProbe probe);
    static bool isSystemDarkMode();

    // The current working folder followed by "/data", joined as text whatever
    // the platform's separator. Nothing is created on disk. Throws
    // std::runtime_error when the working folder cannot be read.
    static QString getApplicationDocumentPath();

    // UTF-8; a lone surrogate becomes U+FFFD rather than failing.
    static QByteArray convertStringToUint8List(const QString& text);

    // Removes each of `~!@#$%^&*()_+<>?:"{},./;'[] and every control character
    // (U+0000 to U+001F, U+007F to U+009F), and nothing else.
    static QString filterFileName(const QString& name);

    // "yyyy-MM-dd HH:mm" of the date's own fields: a UTC date shows its UTC
    // clock. Now, in local time, when there is no date.
    static QString formatDate(const std::optional<DateTime>& date = std::nullopt);

    static qsizetype wordCount(QStringView text);

    // Base64 of HMAC-SHA1 of the text, keyed with the request-signing key
    // (of the process-wide settings when none is given); the empty text for
    // the empty text.
    static QString hmacSha1(const QString& text);
    static QString hmacSha1(const QString& text, const QString& signingKey);
};
