#pragma once

#include <nlohmann/json.hpp>

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QNetworkReply>
#include <QString>
#include <QUrl>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

class QIODevice;
class QNetworkAccessManager;

using HttpHeaders = QList<std::pair<QByteArray, QByteArray>>;

// One request as the hooks see it. Header names compare without regard to
// letter case.
struct HttpRequest {
    QByteArray method = "GET";
    QUrl url;
    HttpHeaders headers;
    // A map body is sent as JSON; GET requests carry none.
    std::optional<nlohmann::ordered_json> body;
    // Whether the reply is decoded as JSON (when its type says so); a reply
    // that claims JSON and is not is a failure of the request.
    bool decodeJson = true;

    QByteArray header(const QByteArray& name) const;
    void setHeader(const QByteArray& name, const QByteArray& value);
    void removeHeader(const QByteArray& name);
};

struct HttpRawResponse {
    int status = 0;
    QUrl url;
    HttpHeaders headers;
    QByteArray bytes; // empty when the body went to a sink
    // The decoded JSON body; the body as a JSON text when it is not JSON.
    nlohmann::ordered_json data;

    // Every value of the header; Qt joins repeated Set-Cookie lines with "\n".
    QList<QByteArray> headerValues(const QByteArray& name) const;
};

// A failed request: what the error hooks inspect. `error` is the one error
// object that the reports carry and the caller receives.
struct HttpFailure {
    enum class Kind { connection, status, unreadable };
    Kind kind = Kind::connection;
    HttpRequest request;
    std::optional<HttpRawResponse> response; // when a reply arrived
    // Whether the server answered: a whole reply came, with an error status
    // or a body that is unreadable or too large. A connection that was
    // refused, reset or stalled, and a reply that broke off, got no answer;
    // so did a gateway's 502, 503 or 504, which says that the server behind
    // it could not be reached.
    bool answered = false;
    QString message; // scrubbed: no query values, headers or bodies
    std::exception_ptr error;
};

// The error thrown for a failed request unless the client is given a factory
// of its own. Its text is the failure's scrubbed message.
class HttpError : public std::runtime_error {
  public:
    explicit HttpError(const HttpFailure& failure);
    int status() const { return _status; }
    bool answered() const { return _answered; }

  private:
    int _status;
    bool _answered;
};

// How a hook ends its turn.
struct HttpTurn {
    enum class Kind { pass, reject, resolve };
    Kind kind = Kind::pass;
    std::exception_ptr error;                // reject
    std::optional<HttpRawResponse> response; // resolve

    static HttpTurn pass() { return {}; }
    static HttpTurn reject(std::exception_ptr error)
    {
        return {Kind::reject, std::move(error), {}};
    }
    static HttpTurn resolve(HttpRawResponse response)
    {
        return {Kind::resolve, nullptr, std::move(response)};
    }
};

// A request, response and error hook in one object. Each step may wait; the
// request waits with it. The pointed-to values live until the turn ends.
class HttpInterceptor {
  public:
    virtual ~HttpInterceptor() = default;
    virtual QCoro::Task<HttpTurn> onRequest(HttpRequest* request);
    virtual QCoro::Task<HttpTurn> onResponse(HttpRawResponse* response);
    virtual QCoro::Task<HttpTurn> onError(HttpFailure* failure);
};

// The limits of every request of one client. Start-up takes the stall time
// from the settings; the defaults serve tests and tools.
struct HttpClientOptions {
    static constexpr int kDefaultStallTimeoutMs = 30000;
    // Far above the largest reply of the web API (a page of about a megabyte,
    // escaped as JSON), far below what would exhaust memory.
    static constexpr qint64 kDefaultMaxReplyBytes = 32 * 1024 * 1024;

    // A request that sends and receives nothing for this long fails as a
    // connection failure (no answer); 0 waits for ever.
    int stallTimeoutMs = kDefaultStallTimeoutMs;
    // A body that grows past this, kept in memory or written to a sink,
    // fails as a connection failure as soon as it does (or as soon as its
    // announced length says so).
    qint64 maxReplyBytes = kDefaultMaxReplyBytes;
};

// The HTTP client over QNetworkAccessManager: no base address, a status from
// 200 to 299 is a success and any other is a failure that carries the reply.
// Hooks run in the order they were added. Qt's own cookie handling is
// switched off on every request, so only the hooks read and write cookies,
// and no redirect is followed, so nothing a hook adds travels to another
// host. A stalled request or an oversized reply fails like a broken
// connection (see HttpClientOptions).
class HttpClient {
  public:
    using ErrorFactory = std::function<std::exception_ptr(const HttpFailure&)>;

    explicit HttpClient(HttpClientOptions options = {});
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    void addInterceptor(std::unique_ptr<HttpInterceptor> interceptor);
    std::size_t interceptorCount() const { return _interceptors.size(); }
    // Makes the error object of a failed request (an HttpError by default).
    void setErrorFactory(ErrorFactory factory);

    // The reply of a successful request, after the response hooks; a failure
    // throws the error that the error hooks leave. With a sink, the body of a
    // successful reply is written there as it arrives instead of being kept;
    // a sink that refuses a write ends the request with a std::runtime_error.
    QCoro::Task<HttpRawResponse> send(HttpRequest request, QIODevice* sink = nullptr);

  private:
    QCoro::Task<HttpRawResponse> _transmit(HttpRequest request, QIODevice* sink);
    QCoro::Task<HttpRawResponse> _fail(HttpFailure failure);

    HttpClientOptions _options;
    std::unique_ptr<QNetworkAccessManager> _network;
    std::vector<std::unique_ptr<HttpInterceptor>> _interceptors;
    ErrorFactory _errorFactory;
};
