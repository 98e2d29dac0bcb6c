/*
 * Downloads and uploads single pages through the shared HTTP client. Both methods build an address
 * from the escaped id, wait for the reply, check the type of its JSON and pair the value with the
 * response.
 */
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
    HttpRawResponse raw = co_await _httpClient.send(std::move(request));
    json::requireObject(raw.data, "the reply body");
    // The page is read before the reply is converted, because the conversion moves the body out of
    // raw.
    PageModel page = PageModel::fromJson(raw.data);
    co_return HttpReply<PageModel>{.data = std::move(page),
                                   .response = remote::toHttpResponse(std::move(raw))};
}

QCoro::Task<HttpReply<bool>> PageClient::syncLocal(QString id, PageModel page)
{
    // An id of "." or ".." throws while the address is built, so nothing is sent.
    HttpRequest request{.method = "POST",
                        .url = remote::apiUrl(_baseUrl, QStringLiteral("/pages/") +
                                                            remote::pathSegment(id) +
                                                            QStringLiteral("/local"))};
    request.body = page.toJson();
    HttpRawResponse raw = co_await _httpClient.send(std::move(request));
    // A 1 or a "true" in the reply is refused as well: only JSON true and false count.
    if (!raw.data.is_boolean())
        throw TypeError(QStringLiteral("the page upload reply is not a boolean"));
    // Copied out first, since raw.data is moved away in the next statement.
    const bool taken = raw.data.get<bool>();
    co_return HttpReply<bool>{.data = taken, .response = remote::toHttpResponse(std::move(raw))};
}
