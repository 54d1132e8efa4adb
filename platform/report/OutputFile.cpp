#include "platform/report/OutputFile.h"

#include "platform/app/Exceptions.h"

#include <cerrno>
#include <cstring>

namespace plat::report {

void OutputFile::openOrRaise() {
    if (!open(QIODevice::WriteOnly))
        raise(errorString());
}

void OutputFile::raiseIfFailed() const {
    if (!m_reason.isEmpty())
        raise(m_reason);
}

void OutputFile::commitOrRaise() {
    errno = 0;
    if (!flush())
        note(errno);
    raiseIfFailed();
    if (!commit())
        raise(errorString());
}

qint64 OutputFile::writeData(const char* data, qint64 len) {
    errno = 0;
    const qint64 written = QSaveFile::writeData(data, len);
    if (written != len || error() != QFileDevice::NoError)
        note(errno);
    return written;
}

void OutputFile::note(int error) {
    // The system's reason is the useful one: after a short write the device has none.
    if (m_reason.isEmpty())
        m_reason = error != 0 ? QString::fromLocal8Bit(std::strerror(error)) : errorString();
}

void OutputFile::raise(const QString& reason) const {
    throw Exception(
        QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2").arg(fileName(), reason));
}

} // namespace plat::report
