#pragma once
// What an authoring draft keeps of its store: a private copy of the index, loaded when the draft
// is made, written back after each save and, if it is still not on disk, when the draft ends.

#include "kb/spravdict.h"

namespace klio::app {

template <class Store>
class IndexCopy {
  public:
    explicit IndexCopy(Store store) : store_(std::move(store)), index_(store_.loadIndex()) {}
    ~IndexCopy() {
        if (!onDisk_) write();
    }
    IndexCopy(const IndexCopy&) = delete;
    IndexCopy& operator=(const IndexCopy&) = delete;

    Store& store() { return store_; }
    const Store& store() const { return store_; }
    TSpravDict& index() { return index_; }
    const TSpravDict& index() const { return index_; }

    // After a record was appended the index on disk is out of date until written.
    bool writeChanged() {
        onDisk_ = false;
        return write();
    }
    // The draft will not be used: nothing is written back.
    void abandon() { onDisk_ = true; }

  private:
    bool write() {
        onDisk_ = store_.saveIndex(index_);
        return onDisk_;
    }

    Store store_;
    TSpravDict index_;
    bool onDisk_ = false;
};

}  // namespace klio::app
