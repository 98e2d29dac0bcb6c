#pragma once

#include "domain/core/params.h"
#include "domain/core/usecase.h"
#include "domain/reposities/utility_reposity.h"

// Uploads an image to cloud storage; the data is its public address, an
// empty text when the upload gave none.
class UploadImageQiniuUseCase : public UseCase<QString, UploadParams> {
  public:
    explicit UploadImageQiniuUseCase(UtilityReposity& utility) : _utility(utility) {}
    QCoro::Task<DataResponse<QString>> call(UploadParams params) override
    {
        co_return co_await _utility.uploadImageQiniu(params.userId, params.file);
    }

  private:
    UtilityReposity& _utility;
};
