/*
 * Maps a value's bytes to the offset its caller stored it at. The caller computes the hash once
 * and passes it to find and, after a miss, to insert, which does not itself look for an equal
 * entry. Slots point to entries, and entries to their bytes in m_bytes.
 */
#include "platform/report/ValueDictionary.h"

namespace plat::report {

namespace {

// A column stops collecting new entries past this many distinct values: the dictionary pays
// for repeated codes and names, not for amounts or descriptions.
constexpr size_t Limit = 4096;

} // namespace

uint64_t ValueDictionary::hash(std::string_view s) {
    uint64_t h = 1469598103934665603ull; // FNV-1a
    for (char c : s)
        h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    return h;
}

uint32_t ValueDictionary::find(std::string_view value, uint64_t hash) {
    if (m_off || m_slots.empty())
        return None;
    ++m_lookups;
    // The slot count is a power of two, so the mask replaces a division. insert keeps at least
    // half the slots empty, so the probe reaches a zero and ends.
    for (size_t i = hash & (m_slots.size() - 1);; i = (i + 1) & (m_slots.size() - 1)) {
        const uint64_t slot = m_slots[i];
        if (slot == 0)
            break;
        if (uint32_t(slot >> 32) == uint32_t(hash)) {
            // The low half of a slot is the entry's index plus one, which leaves zero to mean
            // empty.
            const Entry& e = m_entries[uint32_t(slot) - 1];
            if (std::string_view(m_bytes.data() + e.start, e.size) == value) {
                ++m_hits;
                return e.offset;
            }
        }
    }
    // Fewer than 1024 hits by lookup 4096 switch the dictionary off for good and free its memory.
    if (m_lookups == 4096 && m_hits < m_lookups / 4) {
        m_off = true;
        std::vector<uint64_t>().swap(m_slots);
        std::vector<Entry>().swap(m_entries);
        std::string().swap(m_bytes);
    }
    return None;
}

void ValueDictionary::insert(uint32_t offset, uint64_t hash, std::string_view value) {
    if (m_off || m_entries.size() >= Limit)
        return;
    if (m_slots.empty())
        m_slots.assign(64, 0);
    // The 33rd entry doubles 64 slots to 128. Slots carry their hash bits, so they are placed
    // again without reading any value.
    if ((m_entries.size() + 1) * 2 > m_slots.size()) {
        std::vector<uint64_t> old(m_slots.size() * 2, 0);
        old.swap(m_slots);
        for (uint64_t slot : old)
            if (slot != 0)
                place(slot);
    }
    m_entries.push_back({offset, uint32_t(m_bytes.size()), uint32_t(value.size())});
    m_bytes.append(value);
    place((uint64_t(uint32_t(hash)) << 32) | uint64_t(m_entries.size()));
}

size_t ValueDictionary::bytes() const {
    return m_slots.capacity() * sizeof(uint64_t) + m_entries.capacity() * sizeof(Entry) +
           m_bytes.capacity();
}

void ValueDictionary::place(uint64_t slot) {
    size_t i = (slot >> 32) & (m_slots.size() - 1);
    while (m_slots[i] != 0)
        i = (i + 1) & (m_slots.size() - 1);
    m_slots[i] = slot;
}

} // namespace plat::report
