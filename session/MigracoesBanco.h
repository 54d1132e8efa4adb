#pragma once
// Brings the plug-in's own objects in a host database up to this build's version: applies the
// numbered migrations not yet recorded, in order, each in its own transaction, and records
// each in brexo_fis.estorno_versao_banco. Runs on a connection of its own (it begins and
// commits), never on the host's.
#include "session/Migracao.h"

#include <QSqlDatabase>
#include <QStringList>
#include <optional>
#include <vector>

class MigracoesBanco {
public:
    explicit MigracoesBanco(QSqlDatabase conexao,
                            std::vector<Migracao> migracoes = Migracao::doPrograma());

    // The version this build brings: the number of its last migration.
    int versaoPrograma() const;
    // The highest version recorded in the database; 0 when none is.
    int versaoBanco() const;
    // The same, or nothing when this login may not read the record (the application login
    // without its role). Never raises for rights.
    std::optional<int> versaoLegivel() const;

    // Applies what is missing and returns one line per migration applied or adopted.
    // Raises when the database is newer than this build, when the login may not create
    // objects, or when a migration fails (that one is rolled back, earlier ones stay).
    QStringList atualizar();

    static constexpr const char* tabelaVersao = "brexo_fis.estorno_versao_banco";

private:
    bool existe(const QString& relacao) const;
    void exigirPermissao() const;
    QStringList adotarInstalacaoAntiga();
    void aplicar(const Migracao& migracao);

    QSqlDatabase m_conexao;
    std::vector<Migracao> m_migracoes;
};
