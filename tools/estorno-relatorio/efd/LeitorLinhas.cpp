/*
 * Hands out the lines of a file as views into one buffer, which is refilled by read(2) when no
 * complete line is left in it. The unread bytes are those from m_inicio to m_fim; proxima takes
 * lines from the front and encher adds bytes at the back. Since encher may move or reallocate the
 * buffer, a caller must copy whatever it keeps before asking for the next line.
 */
#include "tools/estorno-relatorio/efd/LeitorLinhas.h"

#include "platform/app/Exceptions.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace Estorno::Efd {

namespace {
constexpr size_t Bloco = size_t(1) << 20;
// No register comes near this; a longer "line" is a file of another kind.
constexpr size_t LinhaMaxima = size_t(16) << 20;
} // namespace

LeitorLinhas::LeitorLinhas(const QString& arquivo) : m_arquivo(arquivo), m_buffer(Bloco) {
    m_fd = ::open(QFile::encodeName(arquivo).constData(), O_RDONLY | O_CLOEXEC);
    if (m_fd < 0)
        throw plat::Exception(QStringLiteral("O arquivo %1 não pôde ser aberto: %2")
                                  .arg(arquivo, QString::fromLocal8Bit(std::strerror(errno))));
}

LeitorLinhas::~LeitorLinhas() {
    if (m_fd >= 0)
        ::close(m_fd);
}

void LeitorLinhas::encher() {
    // What is left of the buffer goes to its start; a line that fills it makes it grow.
    if (m_inicio > 0) {
        // The regions may overlap, which memmove allows and memcpy does not.
        std::memmove(m_buffer.data(), m_buffer.data() + m_inicio, m_fim - m_inicio);
        m_fim -= m_inicio;
        m_inicio = 0;
    }
    // There must be room before reading: a read of zero bytes returns 0 and would pass for the end
    // of the file. The buffer doubles from 1 MB up to 16 MB, and a line that fills that is
    // refused.
    if (m_fim == m_buffer.size()) {
        if (m_buffer.size() >= LinhaMaxima)
            throw plat::Exception(
                QStringLiteral("A linha %1 de %2 passa de %3 MB: não é um arquivo da EFD.")
                    .arg(m_numero + 1)
                    .arg(m_arquivo)
                    .arg(LinhaMaxima >> 20));
        m_buffer.resize(m_buffer.size() * 2);
    }
    for (;;) {
        const ssize_t n = ::read(m_fd, m_buffer.data() + m_fim, m_buffer.size() - m_fim);
        // A signal interrupted the read before it got anything, so it is tried again.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw plat::Exception(
                QStringLiteral("Erro ao ler %1: %2")
                    .arg(m_arquivo, QString::fromLocal8Bit(std::strerror(errno))));
        if (n == 0)
            m_acabou = true;
        m_fim += size_t(n);
        return;
    }
}

bool LeitorLinhas::proxima(std::string_view& texto, std::string_view& fim) {
    size_t procurado = m_inicio;
    for (;;) {
        const void* lf = std::memchr(m_buffer.data() + procurado, '\n', m_fim - procurado);
        if (lf) {
            const size_t p = size_t(static_cast<const char*>(lf) - m_buffer.data());
            size_t corpo = p;
            // The comparison with m_inicio keeps an empty line from looking at the byte before it.
            if (corpo > m_inicio && m_buffer[corpo - 1] == '\r')
                --corpo;
            texto = std::string_view(m_buffer.data() + m_inicio, corpo - m_inicio);
            fim = std::string_view(m_buffer.data() + corpo, p + 1 - corpo);
            m_inicio = p + 1;
            ++m_numero;
            return true;
        }
        if (m_acabou) {
            if (m_inicio == m_fim)
                return false;
            // The last line has no "\n": it is given once with an empty end, and the next call
            // finds nothing left and returns false.
            texto = std::string_view(m_buffer.data() + m_inicio, m_fim - m_inicio);
            fim = std::string_view();
            m_inicio = m_fim;
            ++m_numero;
            return true;
        }
        // The offset is kept relative to the line, since encher moves its start; the search then
        // resumes at the new bytes instead of scanning a long line again.
        const size_t jaVisto = m_fim - m_inicio;
        encher();
        procurado = m_inicio + jaVisto;
    }
}

} // namespace Estorno::Efd
