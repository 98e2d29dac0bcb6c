/*
 * Bounds the time and memory a reply may take, with CappedBody counting the body as it arrives and
 * take() handing it over at the end.
 */
#include "platform/http/reply_limits.h"

#include <QNetworkReply>
#include <QNetworkRequest>

namespace replylimits {

void setStallTimeout(QNetworkRequest& request, int stallTimeoutMs)
{
    request.setTransferTimeout(stallTimeoutMs);
}

CappedBody::CappedBody(QNetworkReply* reply, qint64 maxBytes, bool keep)
    : QObject(reply), _reply(reply), _maxBytes(maxBytes), _keep(keep)
{
    connect(reply, &QNetworkReply::metaDataChanged, this, [this] {
        const QVariant length = _reply->header(QNetworkRequest::ContentLengthHeader);
        // Refuses an oversized body before it is read; a missing or understated length is still
        // caught by the count in read().
        if (!_tooLarge && length.isValid() && length.toLongLong() > _maxBytes) {
            _tooLarge = true;
            _reply->abort();
        }
    });
    connect(reply, &QNetworkReply::readyRead, this, &CappedBody::read);
}

void CappedBody::read()
{
    if (_tooLarge)
        return;
    const QByteArray chunk = _reply->readAll();
    _received += chunk.size();
    if (_received > _maxBytes) {
        // Set before abort(), which itself emits finished(), so that a take() called from there
        // already returns nothing.
        _tooLarge = true;
        _kept.clear();
        _reply->abort();
    } else if (_keep) {
        _kept += chunk;
    }
}

QByteArray CappedBody::take()
{
    // An aborted reply is closed and has nothing more to read.
    if (!_tooLarge && _reply->isOpen())
        read();
    return _tooLarge ? QByteArray() : std::exchange(_kept, QByteArray());
}

void DeleteLater::operator()(QNetworkReply* reply) const
{
    reply->deleteLater();
}

} // namespace replylimits
