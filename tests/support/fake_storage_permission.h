#pragma once

#include "app/core/desktop/storage_permission.h"

namespace testsupport {

// Grants or refuses, and counts how often it was asked.
class FakeStoragePermission final : public StoragePermission {
  public:
    bool grants = true;
    int asked = 0;
    QCoro::Task<bool> request() override
    {
        ++asked;
        const bool answer = grants;
        co_return answer;
    }
};

} // namespace testsupport
