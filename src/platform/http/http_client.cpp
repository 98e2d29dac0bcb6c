#include "platform/http/http_client.h"

#include "core/utils/redact.h"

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

struct ReplyDeleter {
    void operator()(QNetworkReply* reply) const { reply->deleteLater(); }
};

QString describe(const HttpRequest& request)
{
    return redact::scrub(QString::fromLatin1(request.method) + u' ' +
                         request.url.toString(QUrl::RemoveUserInfo));
}

nlohmann::ordered_json decodeBody(const QByteArray& bytes, const HttpHeaders& headers, bool* ok)
{
    *ok = true;
    QByteArray type;
    for (const auto& [name, value] : headers)
        if (sameName(name, "content-type"))
            type = value.toLower();
    if (type.contains("json")) {
        auto parsed = nlohmann::ordered_json::parse(bytes.begin(), bytes.end(), nullptr, false);
        if (!parsed.is_discarded())
            return parsed;
        *ok = false;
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
      _status(failure.response ? failure.response->status : 0)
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

HttpClient::HttpClient()
    : _network(std::make_unique<QNetworkAccessManager>()),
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

    bool sinkRefused = false;
    if (sink) {
        QNetworkReply* raw = reply.get();
        QObject::connect(raw, &QNetworkReply::readyRead, raw, [raw, sink, &sinkRefused] {
            const int status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            if (!isSuccess(status) || sinkRefused)
                return; // a failure's body stays in the reply for the hooks
            const QByteArray chunk = raw->readAll();
            if (sink->write(chunk) != chunk.size()) {
                sinkRefused = true;
                raw->abort();
            }
        });
    }

    co_await reply.get();

    if (sinkRefused)
        throw std::runtime_error("the downloaded body could not be written");

    HttpRawResponse response;
    response.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    response.url = reply->url();
    for (const auto& pair : reply->rawHeaderPairs())
        response.headers.append(pair);
    const bool wroteToSink = sink && isSuccess(response.status);
    if (wroteToSink) {
        const QByteArray rest = reply->readAll();
        if (!rest.isEmpty() && sink->write(rest) != rest.size())
            throw std::runtime_error("the downloaded body could not be written");
    } else {
        response.bytes = reply->readAll();
    }

    HttpFailure failure{.request = request};
    const QString what = describe(request);
    if (response.status == 0) {
        failure.kind = HttpFailure::Kind::connection;
        failure.message = what + QStringLiteral(" failed: ") + redact::scrub(reply->errorString());
        co_return co_await _fail(std::move(failure));
    }

    bool decoded = true;
    if (request.decodeJson && !wroteToSink)
        response.data = decodeBody(response.bytes, response.headers, &decoded);

    if (!isSuccess(response.status)) {
        failure.kind = HttpFailure::Kind::status;
        failure.message =
            what + QStringLiteral(" failed with status ") + QString::number(response.status);
    } else if (reply->error() != QNetworkReply::NoError) {
        // The status line arrived, then the transfer broke off.
        failure.kind = HttpFailure::Kind::connection;
        failure.message =
            what + QStringLiteral(" broke off: ") + redact::scrub(reply->errorString());
    } else if (!decoded) {
        failure.kind = HttpFailure::Kind::unreadable;
        failure.message = what + QStringLiteral(" answered a body that is not JSON");
    } else {
        const auto step = [&response](HttpInterceptor& hook) { return hook.onResponse(&response); };
        if (auto resolved = co_await runChain(&_interceptors, step))
            co_return std::move(*resolved);
        co_return response;
    }
    failure.response = std::move(response);
    co_return co_await _fail(std::move(failure));
}
