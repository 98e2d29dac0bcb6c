#pragma once

#include <QString>
#include <QStringView>

// Removes secrets from a text on its way to a log line or a crash report:
// error texts quote URLs, headers and request bodies, and those carry the
// access token, the remembered password and the request signature.
//
// What goes:
//   - a URL's user info and the value of every query parameter;
//   - the value of an Authorization, Proxy-Authorization, Cookie or Set-Cookie
//     header line, and the credentials after "Bearer" or "Basic";
//   - the value of a JSON member, a form field or a "name: value" pair whose
//     name looks like a secret: token, accessToken, access_token, password,
//     localPassword, sign, signature, secret, key, apiKey, cookie, ...
// Each removed value becomes "[redacted]"; the rest of the text is kept, so
// the line still says what failed. Scrubbing twice changes nothing more.
namespace redact {

inline constexpr QStringView kMark = u"[redacted]";

QString scrub(QStringView text);

// Whether a member, field or header of this name holds a secret.
bool isSecretName(QStringView name);

} // namespace redact
