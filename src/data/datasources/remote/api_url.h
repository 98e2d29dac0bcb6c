#pragma once

#include "data/models/http_reply.h"
#include "platform/http/http_client.h"

#include <QString>
#include <QUrl>

namespace remote {

// An id as one path segment: every character but letters, digits and -._~ is
// percent-encoded. "." and ".." are a FormatError: they would climb the path.
QString pathSegment(const QString& id);
// The base address followed by an already encoded path.
QUrl apiUrl(const QString& baseUrl, const QString& encodedPath);
// Takes the decoded body over: a page's body is a megabyte and is never
// needed twice.
HttpResponse toHttpResponse(HttpRawResponse&& raw);

} // namespace remote
