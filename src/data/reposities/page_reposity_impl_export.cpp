#include "data/reposities/page_reposity_impl.h"

QCoro::Task<DataResponse<bool>> PageReposityImpl::export_(QString id)
{
    Q_UNUSED(id);
    co_return DataResponse<bool>{.success = false};
}
