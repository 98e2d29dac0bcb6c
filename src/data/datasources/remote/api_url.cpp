#include "data/datasources/remote/api_url.h"

#include "domain/core/errors.h"

namespace remote {

QString pathSegment(const QString& id)
{
    // QUrl decodes "%2E", so a dot segment cannot be escaped: it would reach
    // another endpoint.
    if (id == u"." || id == u"..")
        throw FormatError(QStringLiteral("an id cannot be \"%1\"").arg(id));
    return QString::fromLatin1(QUrl::toPercentEncoding(id));
}

QUrl apiUrl(const QString& baseUrl, const QString& encodedPath)
{
    return QUrl::fromEncoded((baseUrl + encodedPath).toLatin1(), QUrl::StrictMode);
}

HttpResponse toHttpResponse(HttpRawResponse&& raw)
{
    return HttpResponse{.statusCode = raw.status, .body = std::move(raw.data)};
}

} // namespace remote
