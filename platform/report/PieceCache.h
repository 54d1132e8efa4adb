#pragma once
// Pieces of a spill file read back and kept, a fixed number of a fixed size, the least
// recently used replaced first.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace plat::report {

class PieceCache {
public:
    PieceCache(size_t count, size_t pieceBytes);

    // The piece of the key, or nullptr.
    char* find(uint64_t key);
    // Room for the piece of the key (its bytes are the caller's to fill), in place of the one
    // used longest ago.
    char* take(uint64_t key);

    size_t bytes() const { return m_slot.size() * m_bytes; }

private:
    struct Slot {
        uint64_t key;
        uint64_t used;
        std::unique_ptr<char[]> data;
    };
    size_t m_slots;
    size_t m_bytes;
    std::vector<Slot> m_slot;
    std::unordered_map<uint64_t, size_t> m_where;
    uint64_t m_tick = 0;
};

} // namespace plat::report
