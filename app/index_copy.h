#pragma once
// What an authoring draft keeps of its store: a copy of the index, loaded when the draft is made
// (which reports an index that cannot be read; the store then refuses every write). Each save
// writes its record and the index on disk in one locked step, and the copy then follows the
// index on disk. A draft left without a save writes the index on disk back as it is then (never
// this copy, which another program's save may have overtaken).

#include "kb/spravdict.h"

namespace klio::app {

template <class Store>
class IndexCopy {
  public:
    explicit IndexCopy(Store store) : store_(std::move(store)), index_(store_.loadIndex()) {}
    ~IndexCopy() {
        if (!onDisk_) store_.writeBackIndex();
    }
    IndexCopy(const IndexCopy&) = delete;
    IndexCopy& operator=(const IndexCopy&) = delete;

    Store& store() { return store_; }
    const Store& store() const { return store_; }
    TSpravDict& index() { return index_; }
    const TSpravDict& index() const { return index_; }

    // A save wrote the index on disk together with its record.
    void saved() { onDisk_ = true; }
    // The draft will not be used: nothing is written back.
    void abandon() { onDisk_ = true; }

  private:
    Store store_;
    TSpravDict index_;
    bool onDisk_ = false;
};

}  // namespace klio::app
