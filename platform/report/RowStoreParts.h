#pragma once
// The row store's own parts, shared by its files (RowStore.cpp stores and reads values,
// RowStoreSpill.cpp moves bytes to the spill file and back); not for callers.
#include "platform/report/RowStore.h"
#include "platform/report/ValueDictionary.h"

#include <memory>
#include <string>
#include <vector>

namespace plat::report {

// One column's entries.
struct RowStore::Column {
    // Bytes from `base` on; those before it are in the spill file, chunk by chunk.
    std::string tail;
    uint32_t base = 0;
    std::vector<uint64_t> chunks; // where each chunk starts in the file
    ValueDictionary dictionary;
    // The entry last set and its row: the row below compares with it without a read.
    int lastRow = -1;
    std::string last;

    uint32_t end() const { return base + uint32_t(tail.size()); }
};

// The offsets of blockRows rows, every column of a row together (the layout reads rows in
// order); in memory, or in the spill file once the store has grown.
struct RowStore::Block {
    std::unique_ptr<uint32_t[]> cells;
    uint64_t position = 0;
};

} // namespace plat::report
