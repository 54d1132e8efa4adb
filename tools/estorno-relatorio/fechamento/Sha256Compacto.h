#pragma once
// SHA-256 (FIPS 180-4) in 108 bytes of state: a close fingerprints every document of a month
// at once, hundreds of thousands of them open together, where QCryptographicHash takes about
// 500 bytes each. The digest is the standard one (the tests compare it with Qt's).
#include <QByteArray>
#include <QByteArrayView>
#include <array>
#include <cstdint>

class Sha256Compacto {
public:
    void addData(QByteArrayView dados);
    // The digest of what was added; the object is spent.
    QByteArray result();

private:
    void bloco(const unsigned char* p);

    std::array<uint32_t, 8> m_estado{0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                     0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    std::array<unsigned char, 64> m_pendente{};
    uint64_t m_bytes = 0;
    uint8_t m_usados = 0;
};
