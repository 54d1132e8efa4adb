#include "tools/estorno-relatorio/fechamento/Pastas.h"

#include "platform/app/Exceptions.h"
#include "tools/estorno-relatorio/Saida.h"
#include "tools/estorno-relatorio/fechamento/Manifesto.h"
#include "tools/estorno-relatorio/fechamento/RegistroBanco.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

void recusarLigacao(const QString& alvo) {
    struct stat st {};
    if (::lstat(QFile::encodeName(alvo).constData(), &st) != 0)
        return; // not there yet
    if (S_ISLNK(st.st_mode))
        throw ErroDeArgumento(
            QStringLiteral("%1 é uma ligação simbólica: a pasta do mês não segue ligações; "
                           "remova-a ou use outra --pasta")
                .arg(alvo));
    if (!S_ISDIR(st.st_mode))
        throw ErroDeArgumento(
            QStringLiteral("%1 existe e não é uma pasta; remova-o ou use outra --pasta").arg(alvo));
}

void acertarPasta(const QString& alvo, bool refazer) {
    recusarLigacao(alvo);
    const QFileInfo info(alvo);
    for (const qint64 id : fechamentosDaPasta(alvo)) {
        // A folder closed before folders were marked has no mark: it is its close's.
        const qint64 marca = QFileInfo::exists(alvo) ? marcaDaPasta(alvo) : -1;
        if (marca == id || marca == 0)
            continue;
        // The hidden folders of the month's name (the close's own naming), never through a link.
        QDir pai(info.absolutePath());
        const QStringList ocultas =
            pai.entryList({QStringLiteral(".") + info.fileName() + QStringLiteral(".parcial-*")},
                          QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks);
        bool feito = false;
        for (const QString& nome : ocultas) {
            const QString oculta = pai.filePath(nome);
            if (marcaDaPasta(oculta) != id)
                continue;
            const int fd = ::open(QFile::encodeName(oculta).constData(),
                                  O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (fd < 0)
                continue;
            if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
                ::close(fd);
                throw ErroDeArgumento(
                    QStringLiteral("outra execução está gravando a pasta %1 (fechamento %2); "
                                   "espere que ela termine")
                        .arg(alvo)
                        .arg(id));
            }
            const QByteArray de = QFile::encodeName(oculta);
            const QByteArray para = QFile::encodeName(alvo);
            // What sits at the month's name now (an earlier close's folder) goes to the hidden
            // name, where the next close clears it.
            const int r = QFileInfo::exists(alvo) ? ::renameat2(AT_FDCWD, de.constData(), AT_FDCWD,
                                                                para.constData(), RENAME_EXCHANGE)
                                                  : ::renameat2(AT_FDCWD, de.constData(), AT_FDCWD,
                                                                para.constData(), RENAME_NOREPLACE);
            const int erroRenomear = errno;
            ::close(fd);
            if (r != 0)
                throw plat::Exception(
                    QStringLiteral("O fechamento %1 está registrado na pasta %2, que ficou oculta "
                                   "em %3 quando a execução parou, e ela não pôde ser posta no "
                                   "lugar: %4.")
                        .arg(id)
                        .arg(alvo, oculta, QString::fromLocal8Bit(std::strerror(erroRenomear))));
            erro(QStringLiteral("a pasta %1 do fechamento %2 foi posta no lugar: a execução que a "
                                "gravou parou entre o registro e a pasta")
                     .arg(alvo)
                     .arg(id));
            feito = true;
            break;
        }
        if (!feito && !refazer)
            throw plat::Exception(
                QStringLiteral(
                    "O fechamento %1 está registrado na pasta %2, mas a pasta não tem os "
                    "arquivos dele (não existe, ou é de outro fechamento). Restaure-a "
                    "de uma cópia, ou feche o mês de novo com --refazer.")
                    .arg(id)
                    .arg(alvo));
    }
}
