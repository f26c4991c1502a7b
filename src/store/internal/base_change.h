// One change of the table (an overwrite, an append, a delete), made under
// the header lock. Private to the store.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "store/base.h"

namespace store {

// Taking the lock, it checks that the file is still the one under the
// table's name, with the header and field layout the store opened, and
// takes the records the file holds (whole, up to an end mark past the
// header's count), as every read does: that is the table's count for the
// change, and FRecCount follows it. A header that counts otherwise gets
// that count before the change's first write, so that no change writes over
// a record past a count left short (an append killed before its count) or
// cuts it. Each write first keeps the bytes it covers; a
// change that ends before Done (a write that fails, a full disk) puts them
// back in reverse order and cuts what it added, as far as the file lets it,
// so that the table is as it was. The lock goes when the change does.
class TBase::Change {
public:
    Change(TBase& base, const char* operation);
    ~Change();
    Change(const Change&) = delete;
    Change& operator=(const Change&) = delete;

    std::int32_t Records() const { return records_; }
    std::int32_t HeaderCount() const { return headerCount_; }  // as the header had it under the lock
    bool DeleteFinished() const { return deleteFinished_; }    // an interrupted delete was completed first
    std::int64_t SizeBefore() const { return sizeBefore_; }

    void Write(std::int64_t offset, const void* bytes, std::size_t n);
    void WriteCount(std::int32_t count);
    void Truncate(std::int64_t size);  // the last step of a change: it cannot be put back
    void Done() { done_ = true; }
    // Puts back what the change wrote now, keeping the lock until the
    // change goes, so that the caller can see the table as it was.
    void Undo() noexcept {
        if (!done_) PutBack();
        done_ = true;
    }

private:
    void PutBack() noexcept;
    void Put(std::int64_t offset, const void* bytes, std::size_t n);

    struct Overwritten {
        std::int64_t offset;
        std::string bytes;
    };
    TBase& base_;
    std::int64_t sizeBefore_ = 0;
    std::int64_t positionBefore_ = 0;
    std::int32_t records_ = 0;
    std::int32_t headerCount_ = 0;
    bool countBehind_ = false;  // the header's count is not yet records_
    bool deleteFinished_ = false;
    std::vector<Overwritten> overwritten_;
    bool grew_ = false;  // a write reached past the file's end
    bool done_ = false;
};

}  // namespace store
