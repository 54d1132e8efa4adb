#pragma once
// Frequent values of a row store's column (codes, names, months): an open-addressing table of
// entries, each with a copy of its bytes, so that finding one never reads the spill file. It
// stops collecting at a few thousand values, and stops looking when it rarely finds anything
// (amounts, descriptions), so that it costs nothing where it does not pay.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace plat::report {

class ValueDictionary {
public:
    // What find returns when there is no equal entry.
    static constexpr uint32_t None = 0xFFFFFFFFu;

    static uint64_t hash(std::string_view bytes);

    // The offset of an equal entry already stored, or None.
    uint32_t find(std::string_view value, uint64_t hash);
    void insert(uint32_t offset, uint64_t hash, std::string_view value);

    bool off() const { return m_off; }
    size_t bytes() const;

private:
    struct Entry {
        uint32_t offset, start, size;
    };
    void place(uint64_t slot);

    std::vector<uint64_t> m_slots;
    std::vector<Entry> m_entries;
    std::string m_bytes;
    uint32_t m_lookups = 0;
    uint32_t m_hits = 0;
    bool m_off = false;
};

} // namespace plat::report
