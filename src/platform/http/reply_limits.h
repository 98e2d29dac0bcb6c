#pragma once

#include <QByteArray>
#include <QObject>

class QNetworkReply;
class QNetworkRequest;

// The rules of HttpClient (see HttpClientOptions) for a request that cannot
// go through it: a multipart upload, a report sent without waiting. Without
// them a stalled peer holds the request for ever, and one that keeps
// sending fills memory.
namespace replylimits {

// Ends the request once it sends and receives nothing for `stallTimeoutMs`
// (0 waits for ever). Qt restarts the timer on every byte either way, so a
// long transfer that moves is never cut.
void setStallTimeout(QNetworkRequest& request, int stallTimeoutMs);

// Takes the body of `reply` as it arrives, keeping it (or, with `keep`
// false, dropping it), and aborts the reply as soon as the body or its
// announced length passes `maxBytes`. A child of the reply: it goes with it.
class CappedBody : public QObject {
  public:
    CappedBody(QNetworkReply* reply, qint64 maxBytes, bool keep = true);

    bool tooLarge() const { return _tooLarge; }
    // After the reply has finished: the body kept; empty when too large.
    QByteArray take();

  private:
    void read();

    QNetworkReply* _reply;
    qint64 _maxBytes;
    bool _keep;
    bool _tooLarge = false;
    qint64 _received = 0;
    QByteArray _kept;
};

// Owns a reply that a coroutine awaits: the coroutine resumes inside the
// reply's finished signal, where deleting the reply at once would pull it
// from under Qt's own code still running on it.
struct DeleteLater {
    void operator()(QNetworkReply* reply) const;
};

} // namespace replylimits
