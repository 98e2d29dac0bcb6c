#pragma once

#include <QCoro/QCoroTask>

// Whether the program may write downloads into the user's storage. Mobile
// systems ask the user; a desktop system has nothing to ask, so the desktop
// answer is always yes. Tests put in one that refuses.
class StoragePermission {
  public:
    virtual ~StoragePermission() = default;
    virtual QCoro::Task<bool> request() = 0;
};

class DesktopStoragePermission final : public StoragePermission {
  public:
    QCoro::Task<bool> request() override { co_return true; }
};
