/*
 * Uploads a file as a multipart form and returns the storage's JSON reply. The form is built
 * first, then posted through a network manager of its own, and the coroutine waits for the end
 * under the stall and size limits. The outcome is then sorted in a fixed order: too large,
 * stalled, no HTTP status, refused, and finally the parsed body.
 */
#include "data/datasources/remote/qiniu_uploader.h"

#include "core/utils/redact.h"
#include "platform/http/reply_limits.h"

#include <QCoro/QCoroNetworkReply>
#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QMimeDatabase>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace {

QHttpPart textPart(const QString& name, const QString& value)
{
    QHttpPart part;
    part.setHeader(QNetworkRequest::ContentDispositionHeader,
                   QStringLiteral("form-data; name=\"%1\"").arg(name));
    part.setBody(value.toUtf8());
    return part;
}

// Removes the characters that would end the quoted name or the header line: a"b.txt becomes
// ab.txt.
QString quoted(QString text)
{
    return text.remove(u'"').remove(u'\r').remove(u'\n');
}

} // namespace

// The text of what() holds only the status; the reply's own text is reachable through message()
// alone.
QiniuStorageError::QiniuStorageError(int status, QString message)
    : std::runtime_error("the storage service refused the upload (status " +
                         std::to_string(status) + ")"),
      _status(status), _message(std::move(message))
{
}

QiniuUploader::QiniuUploader(QString uploadHost, HttpClientOptions limits)
    : _uploadHost(std::move(uploadHost)), _limits(limits), _network(std::make_unique<QNetworkAccessManager>())
{
}

// Defined here because the unique_ptr needs the complete QNetworkAccessManager type to delete it.
QiniuUploader::~QiniuUploader() = default;

QCoro::Task<Json> QiniuUploader::put(QString filePath, QString token,
                                     QList<std::pair<QString, QString>> customVars)
{
    auto multiPart = std::make_unique<QHttpMultiPart>(QHttpMultiPart::FormDataType);
    multiPart->append(textPart(QStringLiteral("token"), token));
    for (const auto& [name, value] : customVars)
        multiPart->append(textPart(name, value));

    // The multipart owns the file, so it is freed with the form, also when opening fails and
    // throws.
    auto* file = new QFile(filePath, multiPart.get());
    if (!file->open(QIODevice::ReadOnly))
        throw std::runtime_error("the file to upload cannot be read");
    QHttpPart filePart;
    filePart.setHeader(QNetworkRequest::ContentDispositionHeader,
                       QStringLiteral("form-data; name=\"file\"; filename=\"%1\"")
                           .arg(quoted(QFileInfo(filePath).fileName())));
    filePart.setHeader(QNetworkRequest::ContentTypeHeader,
                       QMimeDatabase().mimeTypeForFile(filePath).name());
    // Qt reads the file from the device while it sends, so the file must stay open until the reply
    // has ended.
    filePart.setBodyDevice(file);
    multiPart->append(filePart);

    QNetworkRequest request{QUrl(_uploadHost)};
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    // A redirect is not followed: a 302 comes back as the status and ends below as a refusal, so
    // the form goes to no other address.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    replylimits::setStallTimeout(request, _limits.stallTimeoutMs);
    std::unique_ptr<QNetworkReply, replylimits::DeleteLater> reply(
        _network->post(request, multiPart.get()));
    // The body goes with the reply, which may still read it while it ends.
    multiPart.release()->setParent(reply.get());
    // Set up before the wait; afterwards the body is taken from this object, not from the reply.
    auto* capped = new replylimits::CappedBody(reply.get(), _limits.maxReplyBytes);
    co_await reply.get();

    // Without an HTTP reply the attribute is empty and converts to 0.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray body = capped->take();
    // Tested before the stall, because an aborted reply also carries OperationCanceledError and
    // would otherwise be reported as having made no progress.
    if (capped->tooLarge())
        throw QiniuStorageError(
            0, QStringLiteral("the storage answered more than %1 bytes").arg(_limits.maxReplyBytes));
    const bool stalled = reply->error() == QNetworkReply::OperationCanceledError ||
                         reply->error() == QNetworkReply::TimeoutError;
    if (stalled)
        throw QiniuStorageError(
            0, QStringLiteral("no progress for %1 ms").arg(_limits.stallTimeoutMs));
    if (status == 0)
        throw QiniuStorageError(0, redact::scrub(reply->errorString()));
    // A 2xx status is not enough: a connection that breaks in the middle of the body leaves an
    // error beside it. The reply's own text is preferred as the message when there is one.
    if (status < 200 || status > 299 || reply->error() != QNetworkReply::NoError)
        throw QiniuStorageError(status, body.isEmpty() ? redact::scrub(reply->errorString())
                                                       : QString::fromUtf8(body));
    const Json parsed = json::parse(body);
    // Valid JSON such as [] or true is refused too.
    if (!parsed.is_object())
        throw std::runtime_error("the storage reply is not a JSON object");
    co_return parsed;
}
