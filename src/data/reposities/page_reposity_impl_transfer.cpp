#include "data/reposities/page_reposity_impl.h"

#include "data/datasources/remote/api_data_source.h"
#include "data/models/api_response_model.h"

#include <stdexcept>

namespace {

ApiDataSource& requireApi(ApiDataSource* api)
{
    if (!api)
        throw std::logic_error("the page repository was built without the web API");
    return *api;
}

} // namespace

QCoro::Task<DataResponse<Page>> PageReposityImpl::fetchPage(QString id)
{
    const auto reply = co_await requireApi(_api).page.get(id);
    const auto model = ApiResponseModel<PageModel>::fromHttpResponse(reply);
    DataResponse<Page> result{.success = model.success, .failure = model.failure};
    if (model.data)
        result.data = model.data->toEntity();
    co_return result;
}

QCoro::Task<DataResponse<Page>> PageReposityImpl::syncLocal(QString id,
                                                            std::optional<PageText> text)
{
    ApiDataSource& api = requireApi(_api);
    auto record = db().pages().getById(id);
    if (!record)
        co_return DataResponse<Page>{.success = false};
    if (text && text->pageId == id) {
        record->title = text->title;
        record->content = text->content;
    }
    // The account lists the upload in the next pull like any other
    // machine's change: known as this machine's own, it leaves what was
    // typed here since as it is.
    Page sent = record->toEntity();
    _keepSent({sent});
    // Only the title and the content travel; the account keeps the rest.
    PageModel upload;
    upload.title = record->title;
    upload.content = record->content;
    const auto reply = co_await api.page.syncLocal(record->id, upload);
    co_return DataResponse<Page>{.success = reply.data.value_or(false), .data = record->toEntity()};
}
