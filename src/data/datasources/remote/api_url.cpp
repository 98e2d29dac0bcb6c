#include "data/datasources/remote/api_url.h"

namespace remote {

QString pathSegment(const QString& id)
{
    if (id == u"." || id == u"..")
        return QString(id).replace(u'.', QStringLiteral("%2E"));
    return QString::fromLatin1(QUrl::toPercentEncoding(id));
}

QUrl apiUrl(const QString& baseUrl, const QString& encodedPath)
{
    return QUrl::fromEncoded((baseUrl + encodedPath).toLatin1(), QUrl::StrictMode);
}

HttpResponse toHttpResponse(const HttpRawResponse& raw)
{
    return HttpResponse{.statusCode = raw.status, .body = raw.data};
}

} // namespace remote
