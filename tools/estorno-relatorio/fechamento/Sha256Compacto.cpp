/*
 * Computes SHA-256 over data given in pieces of any size. addData keeps an incomplete block of up
 * to 63 bytes between calls and passes each full 64 bytes to bloco, which mixes them into
 * m_estado. result pads through the same addData and reads the digest from the state, so it can be
 * called only once and last.
 */
#include "tools/estorno-relatorio/fechamento/Sha256Compacto.h"

#include <cstring>

namespace {

// One constant per round of bloco; a wrong digit changes every digest.
constexpr uint32_t k[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

// n must be from 1 to 31: a shift by 32 is undefined.
constexpr uint32_t rotr(uint32_t x, int n) {
    return (x >> n) | (x << (32 - n));
}

} // namespace

// Reads exactly 64 bytes at p.
void Sha256Compacto::bloco(const unsigned char* p) {
    uint32_t w[64];
    // Words are big-endian; building them byte by byte works on any host and at any alignment of
    // p.
    for (int i = 0; i < 16; ++i)
        w[i] = uint32_t(p[4 * i]) << 24 | uint32_t(p[4 * i + 1]) << 16 |
               uint32_t(p[4 * i + 2]) << 8 | uint32_t(p[4 * i + 3]);
    for (int i = 16; i < 64; ++i) {
        const uint32_t s0 = rotr(w[i - 15], 7) ^ rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
        const uint32_t s1 = rotr(w[i - 2], 17) ^ rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
        w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    uint32_t a = m_estado[0], b = m_estado[1], c = m_estado[2], d = m_estado[3];
    uint32_t e = m_estado[4], f = m_estado[5], g = m_estado[6], h = m_estado[7];
    for (int i = 0; i < 64; ++i) {
        const uint32_t t1 =
            h + (rotr(e, 6) ^ rotr(e, 11) ^ rotr(e, 25)) + ((e & f) ^ (~e & g)) + k[i] + w[i];
        const uint32_t t2 =
            (rotr(a, 2) ^ rotr(a, 13) ^ rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
        // From h down to a: the reverse order would overwrite values still to be moved.
        h = g;
        g = f;
        f = e;
        e = d + t1;
        d = c;
        c = b;
        b = a;
        a = t1 + t2;
    }
    m_estado[0] += a;
    m_estado[1] += b;
    m_estado[2] += c;
    m_estado[3] += d;
    m_estado[4] += e;
    m_estado[5] += f;
    m_estado[6] += g;
    m_estado[7] += h;
}

void Sha256Compacto::addData(QByteArrayView dados) {
    const auto* p = reinterpret_cast<const unsigned char*>(dados.data());
    qsizetype n = dados.size();
    m_bytes += uint64_t(n);
    if (m_usados > 0) {
        // Tops up the pending block first. With 36 bytes pending, 40 more give 28 to complete it
        // and leave 12.
        const qsizetype cabe = std::min<qsizetype>(64 - m_usados, n);
        std::memcpy(m_pendente.data() + m_usados, p, size_t(cabe));
        m_usados = uint8_t(m_usados + cabe);
        p += cabe;
        n -= cabe;
        if (m_usados < 64)
            return;
        bloco(m_pendente.data());
        m_usados = 0;
    }
    for (; n >= 64; p += 64, n -= 64)
        bloco(p);
    // Fewer than 64 bytes remain, and the pending block is empty here.
    std::memcpy(m_pendente.data(), p, size_t(n));
    m_usados = uint8_t(n);
}

QByteArray Sha256Compacto::result() {
    // Taken before the padding, which addData also counts in m_bytes.
    const uint64_t bits = m_bytes * 8;
    unsigned char fim[72] = {0x80};
    // Padding up to 8 bytes short of a block's end, where the length goes. With 3 bytes pending it
    // is 53; with 60 it is 60, running into a second block. The longest, 64 with 56 pending, plus
    // 8 fills fim.
    const size_t preencher = m_usados < 56 ? 56 - m_usados : 120 - m_usados;
    for (int i = 0; i < 8; ++i)
        fim[preencher + size_t(i)] = static_cast<unsigned char>(bits >> (56 - 8 * i));
    addData(QByteArrayView(reinterpret_cast<const char*>(fim), qsizetype(preencher + 8)));
    QByteArray digest(32, Qt::Uninitialized);
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 4; ++j)
            digest[4 * i + j] = char(m_estado[size_t(i)] >> (24 - 8 * j));
    return digest;
}
