#include "data/datasources/remote/page_client.h"

#include "data/datasources/remote/api_url.h"
#include "domain/core/errors.h"

PageClient::PageClient(HttpClient& httpClient, QString baseUrl)
    : _httpClient(httpClient), _baseUrl(std::move(baseUrl))
{
}

QCoro::Task<HttpReply<PageModel>> PageClient::get(QString id)
{
    // A named request: GCC destroys a temporary argument of a coroutine twice.
    HttpRequest request{
        .method = "GET",
        .url = remote::apiUrl(_baseUrl, QStringLiteral("/pages/") + remote::pathSegment(id))};
    const HttpRawResponse raw = co_await _httpClient.send(std::move(request));
    json::requireObject(raw.data, "the reply body");
    co_return HttpReply<PageModel>{.data = PageModel::fromJson(raw.data),
                                   .response = remote::toHttpResponse(raw)};
}

QCoro::Task<HttpReply<bool>> PageClient::syncLocal(QString id, PageModel page)
{
    HttpRequest request{.method = "POST",
                        .url = remote::apiUrl(_baseUrl, QStringLiteral("/pages/") +
                                                            remote::pathSegment(id) +
                                                            QStringLiteral("/local"))};
    request.body = page.toJson();
    const HttpRawResponse raw = co_await _httpClient.send(std::move(request));
    if (!raw.data.is_boolean())
        throw TypeError(QStringLiteral("the page upload reply is not a boolean"));
    co_return HttpReply<bool>{.data = raw.data.get<bool>(),
                              .response = remote::toHttpResponse(raw)};
}
