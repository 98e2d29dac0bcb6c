#pragma once

#include "data/models/http_reply.h"
#include "data/models/page_model.h"
#include "platform/http/http_client.h"

#include <QCoro/QCoroTask>

// One page to and from the account.
class PageClient {
  public:
    PageClient(HttpClient& httpClient, QString baseUrl);

    QCoro::Task<HttpReply<PageModel>> get(QString id);
    // The service answers a bare JSON boolean; anything else is a TypeError.
    QCoro::Task<HttpReply<bool>> syncLocal(QString id, PageModel page);

  private:
    HttpClient& _httpClient;
    QString _baseUrl;
};
