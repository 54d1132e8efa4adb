#pragma once
// How the row store writes one value as bytes and reads it back: an entry is
// [tag][payload length as varint][payload], the payload the value's own bytes (UTF-8 text,
// raw integers and doubles, days and milliseconds for dates and times).
#include "platform/report/Decimal.h"

#include <QString>
#include <QVariant>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace plat::report::rowencoding {

enum Tag : char { Text = 1, Int, UInt, Double, DateTime, Date, Time, Bool, Bytes, Other };

// A cell's offset that stands for no value, and for one not read from the source yet.
constexpr uint32_t NullCell = 0xFFFFFFFFu;
constexpr uint32_t Unloaded = 0xFFFFFFFEu;

inline void putVarint(std::string& out, uint32_t v) {
    while (v >= 0x80) {
        out += char(v | 0x80);
        v >>= 7;
    }
    out += char(v);
}

template <class T> void putRaw(std::string& out, T v) {
    char b[sizeof(T)];
    std::memcpy(b, &v, sizeof(T));
    out.append(b, sizeof(T));
}

template <class T> T getRaw(const char* p) {
    T v;
    std::memcpy(&v, p, sizeof(T));
    return v;
}

// Appends the entry of a value that is not null; `scratch` holds its payload meanwhile.
void appendEntry(std::string& out, const QVariant& value, std::string& scratch);

// Appends the entry of a short ASCII text (the common case) and returns true; false, with
// nothing appended, for any other value.
bool appendShortAscii(std::string& out, const QVariant& value);

// Length of the entry at p (tag, length and payload); 0 when its header is not within the
// `available` bytes.
size_t entryLength(const char* p, size_t available);

// The tag and the payload of a whole entry.
std::pair<char, std::string_view> splitEntry(std::string_view entry);

QVariant decode(char tag, std::string_view payload);
// The value as an exact decimal; false when it is not a number.
bool decodeDecimal(char tag, std::string_view payload, Decimal& out);

} // namespace plat::report::rowencoding
