// A whole read of the table under the read lock, private to the store
// (base_steady.cpp says why and when it locks).
#pragma once

#include "store/base.h"

namespace store {

class TBase::ReadHold {
public:
    explicit ReadHold(TBase& base) : base_(base), locking_(base.changeHolds_ == 0 && base.readHolds_ == 0) {
        if (locking_) locking_ = LockForReading(base_.file_, base_.lockWait_);
        ++base_.readHolds_;
    }
    ~ReadHold() {
        --base_.readHolds_;
        if (locking_) UnlockForReading(base_.file_);
    }
    ReadHold(const ReadHold&) = delete;
    ReadHold& operator=(const ReadHold&) = delete;

private:
    TBase& base_;
    bool locking_;
};

}  // namespace store
