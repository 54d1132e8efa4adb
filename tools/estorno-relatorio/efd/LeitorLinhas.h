#pragma once
// Reads a file line by line through a buffer of fixed size, so that memory does not grow with
// the file: each line comes without its end, and with the end it had ("\r\n", "\n", or none
// on a last line without one), valid until the next line is asked for.
#include <QString>
#include <string_view>
#include <vector>

namespace Estorno::Efd {

class LeitorLinhas {
public:
    // Raises plat::Exception naming the file when it cannot be opened.
    explicit LeitorLinhas(const QString& arquivo);
    ~LeitorLinhas();
    LeitorLinhas(const LeitorLinhas&) = delete;
    LeitorLinhas& operator=(const LeitorLinhas&) = delete;

    // False at the end of the file. Raises plat::Exception on a read error or a line longer
    // than any register (a file that is not an EFD).
    bool proxima(std::string_view& texto, std::string_view& fim);
    // The number of the last line given, from 1.
    qint64 numero() const { return m_numero; }

private:
    void encher();

    QString m_arquivo;
    int m_fd = -1;
    std::vector<char> m_buffer;
    size_t m_inicio = 0, m_fim = 0;
    bool m_acabou = false;
    qint64 m_numero = 0;
};

} // namespace Estorno::Efd
