#include "data/reposities/page_reposity_impl.h"

QCoro::Task<DataResponse<Page>> PageReposityImpl::fetchPage(QString id)
{
    Q_UNUSED(id);
    co_return DataResponse<Page>{.success = false};
}

QCoro::Task<DataResponse<Page>> PageReposityImpl::syncLocal(QString id)
{
    Q_UNUSED(id);
    co_return DataResponse<Page>{.success = false};
}
