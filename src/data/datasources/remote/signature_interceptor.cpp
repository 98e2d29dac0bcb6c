/*
 * Signs the JSON body of each request that is not a GET. The members become sorted key=value
 * pairs, the signing key and the time are appended, and the MD5 digest of that text goes into the
 * body together with the time. The receiver has to arrive at the same text, so a change to the
 * sorting, the skipped members or the encoding changes the digest.
 */
#include "data/datasources/remote/signature_interceptor.h"

#include "core/app_settings.h"
#include "domain/core/errors.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QUrl>

#include <algorithm>

namespace {

QString textForm(const std::string& key, const Json& value)
{
    // Unsigned numbers are tested before integers in general, since the JSON library counts them
    // as integers too, and values above the qint64 range would not survive that branch. Fractions,
    // lists and maps end in the error.
    QString text;
    if (value.is_string())
        text = json::toQString(value.get<std::string>());
    else if (value.is_boolean())
        text = value.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    else if (value.is_number_unsigned())
        text = QString::number(value.get<quint64>());
    else if (value.is_number_integer())
        text = QString::number(value.get<qint64>());
    else
        throw TypeError(
            QStringLiteral("the body member \"%1\" cannot be signed").arg(json::toQString(key)));
    if (Signature::urlRegex().match(text).hasMatch())
        return Signature::encodeUri(text);
    return text;
}

} // namespace

const QRegularExpression& Signature::urlRegex()
{
    static const QRegularExpression pattern(QStringLiteral("^http(s)?:\\/\\/"));
    return pattern;
}

QString Signature::encodeUri(const QString& text)
{
    // Besides letters, digits and -._~ (never encoded), encodeURI keeps the
    // URI's reserved marks and the few "unreserved" marks of RFC 2396.
    return QString::fromLatin1(QUrl::toPercentEncoding(text, "!*'();/?:@&=+$,#"));
}

QString Signature::toQueryString(const Json& body)
{
    if (!body.is_object())
        throw TypeError(QStringLiteral("a request body to sign must be a map"));
    QList<std::pair<QString, const Json*>> members;
    for (auto it = body.begin(); it != body.end(); ++it) {
        // Values left by an earlier signing stay out of the digest, so a body can be signed again.
        if (it.key() == "sign" || it.key() == "timestamp")
            continue;
        const Json& value = it.value();
        // Only null and empty text are dropped; 0 and false are signed.
        if (value.is_null() || (value.is_string() && value.get_ref<const std::string&>().empty()))
            continue;
        // The list points into the body, which outlives it and is not changed here.
        members.append({json::toQString(it.key()), &value});
    }
    // QString orders by UTF-16 code units, as the service does.
    std::sort(members.begin(), members.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    // For example, {"b": true, "a": 5, "c": ""} gives "a=5&b=true".
    QStringList pairs;
    for (const auto& [key, value] : members)
        pairs.append(key + u'=' + textForm(json::fromQString(key), *value));
    return pairs.join(u'&');
}

Json Signature::sign(const QString& signingKey, std::optional<Json> body,
                     std::optional<qint64> timestampMs)
{
    Json map = body ? std::move(*body) : Json::object();
    // With no members to sign the query is empty, and the digested text starts with "&key=".
    const QString query = toQueryString(map);
    const QString timestamp =
        QString::number(timestampMs.value_or(QDateTime::currentMSecsSinceEpoch()));
    const QString text =
        query + QStringLiteral("&key=") + signingKey + QStringLiteral("&timestamp=") + timestamp;
    const QByteArray digest =
        QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex().toUpper();
    // An existing member keeps its place; new ones go last, "sign" first.
    map["sign"] = digest.toStdString();
    // Stored as text, with exactly the digits that were digested.
    map["timestamp"] = timestamp.toStdString();
    return map;
}

QCoro::Task<HttpTurn> SignatureInterceptor::onRequest(HttpRequest* request)
{
    // The method is compared without regard to case. Any other method is signed even without a
    // body, and then sends a map of just the two added members.
    if (request->method.toLower() != "get")
        request->body = Signature::sign(_signingKey, std::move(request->body));
    co_return HttpTurn::pass();
}
