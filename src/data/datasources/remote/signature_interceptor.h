#pragma once

#include "data/models/json_reader.h"
#include "platform/http/http_client.h"

#include <QRegularExpression>
#include <QString>

#include <optional>

// The request signature that the web API checks on every body it receives:
// the sorted body pairs, the signing key and a millisecond timestamp, digested
// with MD5.
class Signature {
  public:
    Signature() = delete;

    // Anchored at the start and case-sensitive: "HTTP://" stays as it is.
    static const QRegularExpression& urlRegex();

    // The pairs to digest: "sign", "timestamp", null and "" left out, keys
    // sorted by UTF-16 code units. A member that is neither text, integer nor
    // boolean has no agreed text form, so it is a TypeError rather than a
    // guess that the service would refuse.
    static QString toQueryString(const Json& body);
    // Signs the body in place (a new empty map when none is given) with the
    // request-signing key and returns it. The timestamp defaults to now.
    static Json sign(const QString& signingKey, std::optional<Json> body = std::nullopt,
                     std::optional<qint64> timestampMs = std::nullopt);
    // ECMAScript's encodeURI.
    static QString encodeUri(const QString& text);
};

class SignatureInterceptor : public HttpInterceptor {
  public:
    explicit SignatureInterceptor(QString signingKey) : _signingKey(std::move(signingKey)) {}
    QCoro::Task<HttpTurn> onRequest(HttpRequest* request) override;

  private:
    QString _signingKey;
};
