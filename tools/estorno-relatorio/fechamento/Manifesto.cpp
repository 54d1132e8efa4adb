/*
 * Records what a month folder holds and which close it belongs to. The manifest hashes the
 * folder's regular files, subfolders included, and the mark is a small hidden file with the
 * close's id. Hidden files are hashed too, so the mark has to be in place before the manifest is
 * written for the manifest to list it.
 */
#include "tools/estorno-relatorio/fechamento/Manifesto.h"

#include "platform/app/Exceptions.h"
#include "platform/report/OutputFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace {

const QString kMarca = QStringLiteral(".fechamento");

} // namespace

void escreverManifesto(const QString& pastaMes) {
    QStringList arquivos;
    // Files only, never followed through a link.
    QDirIterator it(pastaMes, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        arquivos << QDir(pastaMes).relativeFilePath(it.next());
    // An earlier run's manifest is left out: a file cannot list its own hash.
    arquivos.removeAll(QStringLiteral("manifesto.sha256"));
    // The iterator promises no order; sorted names make equal folders give equal manifests.
    arquivos.sort();
    QByteArray texto;
    for (const QString& nome : arquivos) {
        QFile f(QDir(pastaMes).filePath(nome));
        QCryptographicHash h(QCryptographicHash::Sha256);
        if (!f.open(QIODevice::ReadOnly) || !h.addData(&f))
            throw plat::Exception(QStringLiteral("Não foi possível ler \"%1\".").arg(f.fileName()));
        texto += h.result().toHex() + "  " + QFile::encodeName(nome) + '\n';
    }
    plat::report::OutputFile saida(QDir(pastaMes).filePath(QStringLiteral("manifesto.sha256")));
    saida.openOrRaise();
    saida.write(texto);
    saida.commitOrRaise();
}

void marcarPasta(const QString& pasta, qint64 idFechamento) {
    plat::report::OutputFile saida(QDir(pasta).filePath(kMarca));
    saida.openOrRaise();
    saida.write(QByteArray::number(idFechamento) + '\n');
    saida.commitOrRaise();
}

qint64 marcaDaPasta(const QString& pasta) {
    QFile f(QDir(pasta).filePath(kMarca));
    if (QFileInfo(f.fileName()).isSymLink() || !f.open(QIODevice::ReadOnly))
        return 0;
    // "42" and a line feed give 42; text that is not a number gives 0, the same as no mark.
    return f.read(64).trimmed().toLongLong();
}
