#pragma once

#include "domain/usecases/utility/upload_image_qiniu_usecase.h"
#include "platform/state/cubit.h"

struct VendorState {
    bool operator==(const VendorState&) const = default;
};

// Uploads an image for the editor; its state never changes.
class VendorCubit : public Cubit<VendorState> {
    Q_OBJECT
  public:
    explicit VendorCubit(UploadImageQiniuUseCase& upload) : Cubit(VendorState{}), _upload(upload) {}

    // The public address of the uploaded image; "" when none came back.
    QCoro::Task<QString> uploadImageQiniu(QString userId, QString file)
    {
        UploadParams params{.userId = userId, .file = file};
        const DataResponse<QString> result = co_await _upload.call(params);
        co_return result.data.value_or(QString());
    }

  private:
    UploadImageQiniuUseCase& _upload;
};
