/*
 * Keeps recently used pieces in memory, each stamped from a growing counter, with a map from key
 * to slot.
 */
#include "platform/report/PieceCache.h"

#include <algorithm>

namespace plat::report {

PieceCache::PieceCache(size_t count, size_t pieceBytes)
    : m_slots(std::max<size_t>(count, 1)), m_bytes(pieceBytes) {}

char* PieceCache::find(uint64_t key) {
    const auto it = m_where.find(key);
    if (it == m_where.end())
        return nullptr;
    Slot& slot = m_slot[it->second];
    slot.used = ++m_tick;
    return slot.data.get();
}

// The key is not looked up here, so ask find first, or two slots could hold it. The room returned
// stays put until its slot is taken for another key.
char* PieceCache::take(uint64_t key) {
    size_t i = m_slot.size();
    if (i < m_slots) {
        m_slot.push_back({0, 0, std::make_unique<char[]>(m_bytes)});
    } else {
        i = 0;
        for (size_t j = 1; j < m_slot.size(); ++j)
            if (m_slot[j].used < m_slot[i].used)
                i = j;
        m_where.erase(m_slot[i].key);
    }
    m_slot[i].key = key;
    m_slot[i].used = ++m_tick;
    m_where[key] = i;
    return m_slot[i].data.get();
}

} // namespace plat::report
