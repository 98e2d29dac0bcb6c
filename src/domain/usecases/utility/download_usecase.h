#pragma once

#include "domain/core/params.h"
#include "domain/core/usecase.h"
#include "domain/reposities/utility_reposity.h"

// Downloads a file. Callers look at the file, not at the answer: the
// repository's own result lies one level down, its reply none on failure.
class DownloadUseCase : public UseCase<DataResponse<DownloadReply>, DownloadParams> {
  public:
    explicit DownloadUseCase(UtilityReposity& utility) : _utility(utility) {}
    QCoro::Task<DataResponse<DataResponse<DownloadReply>>> call(DownloadParams params) override;

  private:
    UtilityReposity& _utility;
};
