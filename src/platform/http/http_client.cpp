#include "platform/http/http_client.h"

#include "core/utils/redact.h"
#include "platform/json/bounded_json.h"

#include <QCoro/QCoroNetworkReply>
#include <QIODevice>
#include <QNetworkAccessManager>
#include <QNetworkRequest>

#include <variant>

namespace {

bool sameName(const QByteArray& a, const QByteArray& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool isSuccess(int status)
{
    return status >= 200 && status <= 299;
}

// Bad Gateway, Service Unavailable, Gateway Timeout: what a proxy in front of
// the server answers while the server itself is down or does not answer.
bool isGatewayWithoutService(int status)
{
    return status == 502 || status == 503 || status == 504;
}

int statusOf(const QNetworkReply* reply)
{
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

struct ReplyDeleter {
    void operator()(QNetworkReply* reply) const
    {
        // The reading slots refer to the request's own state, which ends here.
        reply->disconnect();
        reply->deleteLater();
    }
};

QString describe(const HttpRequest& request)
{
    return redact::scrub(QString::fromLatin1(request.method) + u' ' +
                         request.url.toString(QUrl::RemoveUserInfo));
}

using Decoded = boundedjson::Parsed::Outcome;

nlohmann::ordered_json decodeBody(const QByteArray& bytes, const HttpHeaders& headers,
                                  Decoded* outcome)
{
    *outcome = Decoded::ok;
    QByteArray type;
    for (const auto& [name, value] : headers)
        if (sameName(name, "content-type"))
            type = value.toLower();
    if (type.contains("json")) {
        boundedjson::Parsed parsed = boundedjson::parse(bytes);
        if (parsed.ok())
            return std::move(parsed.value);
        *outcome = parsed.outcome;
    }
    // Invalid UTF-8 is replaced, so the text can always be dumped again.
    return nlohmann::ordered_json(QString::fromUtf8(bytes).toStdString());
}

using Hooks = std::vector<std::unique_ptr<HttpInterceptor>>;

// Runs one chain in order: a rejection throws its error, a resolution ends the
// chain with its reply; none when every hook passed on.
template <typename Step>
QCoro::Task<std::optional<HttpRawResponse>> runChain(const Hooks* hooks, Step step)
{
    for (const auto& hook : *hooks) {
        HttpTurn turn = co_await step(*hook);
        if (turn.kind == HttpTurn::Kind::reject)
            std::rethrow_exception(turn.error);
        if (turn.kind == HttpTurn::Kind::resolve)
            co_return std::move(turn.response);
    }
    co_return std::nullopt;
}

} // namespace

QByteArray HttpRequest::header(const QByteArray& name) const
{
    for (const auto& [key, value] : headers)
        if (sameName(key, name))
            return value;
    return {};
}

void HttpRequest::setHeader(const QByteArray& name, const QByteArray& value)
{
    removeHeader(name);
    headers.append({name, value});
}

void HttpRequest::removeHeader(const QByteArray& name)
{
    headers.removeIf([&](const auto& pair) { return sameName(pair.first, name); });
}

QList<QByteArray> HttpRawResponse::headerValues(const QByteArray& name) const
{
    QList<QByteArray> values;
    for (const auto& [key, value] : headers)
        if (sameName(key, name))
            values.append(value.split('\n'));
    return values;
}

HttpError::HttpError(const HttpFailure& failure)
    : std::runtime_error(failure.message.toStdString()),
      _status(failure.response ? failure.response->status : 0), _answered(failure.answered)
{
}

QCoro::Task<HttpTurn> HttpInterceptor::onRequest(HttpRequest*)
{
    co_return HttpTurn::pass();
}

QCoro::Task<HttpTurn> HttpInterceptor::onResponse(HttpRawResponse*)
{
    co_return HttpTurn::pass();
}

QCoro::Task<HttpTurn> HttpInterceptor::onError(HttpFailure*)
{
    co_return HttpTurn::pass();
}

HttpClient::HttpClient(HttpClientOptions options)
    : _options(options), _network(std::make_unique<QNetworkAccessManager>()),
      _errorFactory(
          [](const HttpFailure& failure) { return std::make_exception_ptr(HttpError(failure)); })
{
}

HttpClient::~HttpClient() = default;

void HttpClient::addInterceptor(std::unique_ptr<HttpInterceptor> interceptor)
{
    _interceptors.push_back(std::move(interceptor));
}

void HttpClient::setErrorFactory(ErrorFactory factory)
{
    _errorFactory = std::move(factory);
}

QCoro::Task<HttpRawResponse> HttpClient::send(HttpRequest request, QIODevice* sink)
{
    // Steps are named before they are passed: GCC mishandles a temporary
    // argument of a coroutine inside an awaited expression.
    const auto step = [&request](HttpInterceptor& hook) { return hook.onRequest(&request); };
    if (auto resolved = co_await runChain(&_interceptors, step))
        co_return std::move(*resolved);
    co_return co_await _transmit(std::move(request), sink);
}

QCoro::Task<HttpRawResponse> HttpClient::_fail(HttpFailure failure)
{
    failure.error = _errorFactory(failure);
    const auto step = [&failure](HttpInterceptor& hook) { return hook.onError(&failure); };
    if (auto resolved = co_await runChain(&_interceptors, step))
        co_return std::move(*resolved);
    std::rethrow_exception(failure.error);
}

QCoro::Task<HttpRawResponse> HttpClient::_transmit(HttpRequest request, QIODevice* sink)
{
    QNetworkRequest wire(request.url);
    wire.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    wire.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    wire.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                      QNetworkRequest::ManualRedirectPolicy);
    // Qt restarts the timer on every byte sent or received, so only a stall
    // ends the request, never a long transfer.
    wire.setTransferTimeout(_options.stallTimeoutMs);
    for (const auto& [name, value] : request.headers)
        wire.setRawHeader(name, value);

    const bool isGet = request.method.compare("GET", Qt::CaseInsensitive) == 0;
    QByteArray payload;
    if (!isGet && request.body) {
        payload = QByteArray::fromStdString(
            request.body->dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
        if (request.header("content-type").isEmpty())
            wire.setHeader(QNetworkRequest::ContentTypeHeader, "application/json; charset=utf-8");
    }

    std::unique_ptr<QNetworkReply, ReplyDeleter> reply(
        isGet ? _network->get(wire)
              : _network->sendCustomRequest(wire, request.method.toUpper(), payload));

    // Bodies are taken as they arrive, so that one past the cap ends the
    // transfer instead of being held whole first; a body written to a sink
    // is bounded alike, so that no download fills the disk.
    QNetworkReply* raw = reply.get();
    const qint64 cap = _options.maxReplyBytes;
    QByteArray kept;
    qint64 sunk = 0;
    bool sinkRefused = false;
    bool tooLarge = false;
    const auto toSink = [raw, sink] { return sink && isSuccess(statusOf(raw)); };
    QObject::connect(raw, &QNetworkReply::metaDataChanged, raw, [&, raw] {
        const QVariant length = raw->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > cap) {
            tooLarge = true;
            raw->abort();
        }
    });
    QObject::connect(raw, &QNetworkReply::readyRead, raw, [&, raw] {
        if (sinkRefused || tooLarge)
            return;
        const QByteArray chunk = raw->readAll();
        if (toSink()) {
            if (sunk + chunk.size() > cap) {
                tooLarge = true;
                raw->abort();
            } else if (sink->write(chunk) != chunk.size()) {
                sinkRefused = true;
                raw->abort();
            } else {
                sunk += chunk.size();
            }
        } else if (kept.size() + chunk.size() > cap) {
            tooLarge = true;
            raw->abort();
        } else {
            kept += chunk;
        }
    });

    co_await reply.get();

    if (sinkRefused)
        throw std::runtime_error("the downloaded body could not be written");

    HttpRawResponse response;
    response.status = statusOf(raw);
    response.url = reply->url();
    for (const auto& pair : reply->rawHeaderPairs())
        response.headers.append(pair);
    const bool wroteToSink = sink && isSuccess(response.status);
    // An aborted reply is closed and has nothing more to read.
    const QByteArray rest = reply->isOpen() ? reply->readAll() : QByteArray();
    if (wroteToSink && sunk + rest.size() > cap) {
        tooLarge = true;
    } else if (wroteToSink) {
        if (!rest.isEmpty() && sink->write(rest) != rest.size())
            throw std::runtime_error("the downloaded body could not be written");
    } else if (kept.size() + rest.size() > cap) {
        tooLarge = true;
    } else {
        // Appended in place: a sum would copy the whole body once more.
        kept += rest;
        response.bytes = std::move(kept);
    }

    const QString what = describe(request);
    const bool decodeJson = request.decodeJson;
    // The request's body can be a whole page: it moves, it is not copied.
    HttpFailure failure{.request = std::move(request)};
    // Only Qt's transfer timer cancels a request that this client did not end.
    const bool stalled = !tooLarge && (reply->error() == QNetworkReply::OperationCanceledError ||
                                       reply->error() == QNetworkReply::TimeoutError);
    // Only a failure needs it, and scrubbing runs its patterns over the text.
    const auto reason = [&] {
        return stalled ? QStringLiteral("no progress for %1 ms").arg(_options.stallTimeoutMs)
                       : redact::scrub(reply->errorString());
    };
    if (tooLarge) {
        failure.kind = HttpFailure::Kind::connection;
        failure.answered = true;
        failure.message =
            what + QStringLiteral(" answered more than %1 bytes").arg(_options.maxReplyBytes);
        failure.response = std::move(response);
        co_return co_await _fail(std::move(failure));
    }
    if (response.status == 0) {
        failure.kind = HttpFailure::Kind::connection;
        failure.message = what + QStringLiteral(" failed: ") + reason();
        co_return co_await _fail(std::move(failure));
    }

    Decoded decoded = Decoded::ok;
    if (decodeJson && !wroteToSink)
        response.data = decodeBody(response.bytes, response.headers, &decoded);

    if (!isSuccess(response.status)) {
        failure.kind = HttpFailure::Kind::status;
        failure.answered = !isGatewayWithoutService(response.status);
        failure.message =
            what + QStringLiteral(" failed with status ") + QString::number(response.status);
    } else if (reply->error() != QNetworkReply::NoError) {
        // The status line arrived, then the transfer broke off.
        failure.kind = HttpFailure::Kind::connection;
        failure.message = what + QStringLiteral(" broke off: ") + reason();
    } else if (decoded != Decoded::ok) {
        failure.kind = HttpFailure::Kind::unreadable;
        failure.answered = true;
        failure.message = what + (decoded == Decoded::tooDeep
                                      ? QStringLiteral(" answered a body nested too deeply")
                                      : QStringLiteral(" answered a body that is not JSON"));
    } else {
        const auto step = [&response](HttpInterceptor& hook) { return hook.onResponse(&response); };
        if (auto resolved = co_await runChain(&_interceptors, step))
            co_return std::move(*resolved);
        co_return std::move(response);
    }
    failure.response = std::move(response);
    co_return co_await _fail(std::move(failure));
}
