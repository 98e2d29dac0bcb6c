#pragma once

#include "domain/core/errors.h"

// A write that the local database refused for a reason the writer can act
// on: the disk is full, or the data folder may not be written.
class StoreRefusalError : public DatabaseError {
  public:
    enum class Reason { diskFull, notWritable };
    StoreRefusalError(Reason reason, const QString& message)
        : DatabaseError(message), _reason(reason)
    {
    }
    Reason reason() const { return _reason; }

  private:
    Reason _reason;
};
