/*
 * Loads the numbered SQL scripts compiled into the program and returns them in ascending order. A
 * misnamed, unreadable or duplicate script raises an exception, so a caller never receives a
 * partial list.
 */
#include "session/Migracao.h"

#include "platform/app/Exceptions.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <algorithm>

// Resources of a static library are registered by hand, once, outside any namespace.
static void registrarMigracoes() {
    Q_INIT_RESOURCE(migracoes_plugin);
}

std::vector<Migracao> Migracao::doPrograma() {
    // The static initialiser runs the registration once, before the folder is first read; an
    // unregistered resource folder would simply look empty.
    static const bool registradas = (registrarMigracoes(), true);
    Q_UNUSED(registradas);
    // The four fixed digits make name order equal number order: 0002 sorts before 0010, whereas 10
    // would sort before 2.
    static const QRegularExpression nome(QStringLiteral("^([0-9]{4})_[a-z0-9_]+\\.sql$"));
    const QDir pasta(QStringLiteral(":/estorno/migracoes"));
    std::vector<Migracao> lista;
    for (const QString& arquivo : pasta.entryList(QDir::Files, QDir::Name)) {
        const auto encontrado = nome.match(arquivo);
        if (!encontrado.hasMatch())
            throw plat::Exception(
                QStringLiteral("Migração com nome fora do padrão NNNN_nome.sql: %1").arg(arquivo));
        QFile recurso(pasta.filePath(arquivo));
        if (!recurso.open(QIODevice::ReadOnly))
            throw plat::Exception(QStringLiteral("Migração ilegível: %1").arg(arquivo));
        lista.push_back(
            {encontrado.captured(1).toInt(), arquivo, QString::fromUtf8(recurso.readAll())});
    }
    // Two files of one number would leave the order to chance.
    for (size_t i = 1; i < lista.size(); ++i)
        if (lista[i].numero == lista[i - 1].numero)
            throw plat::Exception(QStringLiteral("Duas migrações com o número %1: %2 e %3")
                                      .arg(lista[i].numero)
                                      .arg(lista[i - 1].arquivo, lista[i].arquivo));
    return lista;
}
