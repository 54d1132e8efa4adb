#include "session/VerificacaoBanco.h"

#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "session/MigracoesBanco.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <set>

namespace {

// An object a migration creates, read from its text.
struct ObjetoPlugin {
    QString tipo; // "TABLE", "VIEW", "FUNCTION", "INDEX", ...
    QString nome; // "schema.nome"
};

std::vector<ObjetoPlugin> objetosCriados(const Migracao& migracao) {
    static const QRegularExpression comentario(QStringLiteral("--[^\n]*"));
    static const QRegularExpression criacao(
        QStringLiteral("\\bCREATE\\s+(?:OR\\s+REPLACE\\s+)?(?:UNIQUE\\s+)?"
                       "(TABLE|VIEW|MATERIALIZED\\s+VIEW|FUNCTION|PROCEDURE|INDEX)\\s+"
                       "(?:CONCURRENTLY\\s+)?(?:IF\\s+NOT\\s+EXISTS\\s+)?([a-z0-9_.]+)"
                       "(?:\\s+ON\\s+(?:ONLY\\s+)?([a-z0-9_]+)\\.)?"),
        QRegularExpression::CaseInsensitiveOption);
    QString texto = migracao.sql;
    texto.remove(comentario);
    std::vector<ObjetoPlugin> objetos;
    for (auto it = criacao.globalMatch(texto); it.hasNext();) {
        const auto m = it.next();
        ObjetoPlugin objeto{m.captured(1).toUpper().simplified(), m.captured(2).toLower()};
        // An index is named without its schema: it lives in its table's.
        if (objeto.tipo == QLatin1String("INDEX") && !objeto.nome.contains(QLatin1Char('.')))
            objeto.nome = m.captured(3).toLower() + QLatin1Char('.') + objeto.nome;
        objetos.push_back(objeto);
    }
    return objetos;
}

QString descricao(ContratoHost::Tipo tipo) {
    switch (tipo) {
    case ContratoHost::Tipo::Tabela:
        return QStringLiteral("tabela");
    case ContratoHost::Tipo::Visao:
        return QStringLiteral("visão");
    case ContratoHost::Tipo::Funcao:
        return QStringLiteral("função");
    }
    return {};
}

} // namespace

VerificacaoBanco::VerificacaoBanco(QSqlDatabase conexao, std::vector<ContratoHost::Objeto> contrato,
                                   std::vector<Migracao> migracoes)
    : m_conexao(std::move(conexao)), m_contrato(std::move(contrato)),
      m_migracoes(std::move(migracoes)) {}

void VerificacaoBanco::verificarRelacao(const ContratoHost::Objeto& objeto,
                                        std::vector<Achado>& achados) const {
    QSqlQuery q = plat::db::execOrRaise(
        m_conexao, QStringLiteral("SELECT has_table_privilege(to_regclass(?), 'SELECT')"),
        {objeto.nome});
    q.next();
    if (q.isNull(0)) {
        achados.push_back(
            {true, QStringLiteral("falta a %1 %2").arg(descricao(objeto.tipo), objeto.nome)});
        return;
    }
    if (!q.value(0).toBool())
        achados.push_back({true, QStringLiteral("sem permissão de leitura: %1 %2")
                                     .arg(descricao(objeto.tipo), objeto.nome)});
    std::set<QString> existentes;
    QSqlQuery colunas =
        plat::db::execOrRaise(m_conexao,
                              QStringLiteral("SELECT attname::text FROM pg_attribute "
                                             " WHERE attrelid = to_regclass(?) "
                                             "   AND attnum > 0 AND NOT attisdropped"),
                              {objeto.nome});
    while (colunas.next())
        existentes.insert(colunas.value(0).toString());
    for (const QString& coluna : objeto.colunas)
        if (!existentes.count(coluna))
            achados.push_back(
                {true, QStringLiteral("falta a coluna %1.%2").arg(objeto.nome, coluna)});
}

void VerificacaoBanco::verificarFuncao(const ContratoHost::Objeto& objeto,
                                       std::vector<Achado>& achados) const {
    const QString assinatura = QStringLiteral("%1(%2)").arg(objeto.nome, objeto.argumentos);
    QSqlQuery q = plat::db::execOrRaise(
        m_conexao, QStringLiteral("SELECT has_function_privilege(to_regprocedure(?), 'EXECUTE')"),
        {assinatura});
    q.next();
    if (q.isNull(0))
        achados.push_back({true, QStringLiteral("falta a função %1").arg(assinatura)});
    else if (!q.value(0).toBool())
        achados.push_back(
            {true, QStringLiteral("sem permissão de execução: função %1").arg(assinatura)});
}

void VerificacaoBanco::verificarPlugin(std::vector<Achado>& achados) const {
    const int esperada = m_migracoes.empty() ? 0 : m_migracoes.back().numero;
    const int versao = MigracoesBanco(m_conexao, m_migracoes).versaoBanco();
    if (versao < esperada)
        achados.push_back(
            {true, QStringLiteral("os objetos do plug-in estão na versão %1 e este programa "
                                  "espera a %2: rode estorno-relatorio --atualizar-banco")
                       .arg(versao)
                       .arg(esperada)});
    else if (versao > esperada)
        achados.push_back({false, QStringLiteral("os objetos do plug-in estão na versão %1, mais "
                                                 "nova que a deste programa (%2)")
                                      .arg(versao)
                                      .arg(esperada)});

    for (const Migracao& migracao : m_migracoes) {
        for (const ObjetoPlugin& objeto : objetosCriados(migracao)) {
            const bool funcao = objeto.tipo == QLatin1String("FUNCTION") ||
                                objeto.tipo == QLatin1String("PROCEDURE");
            QSqlQuery q = plat::db::execOrRaise(
                m_conexao,
                funcao ? QStringLiteral("SELECT EXISTS (SELECT 1 FROM pg_proc p JOIN pg_namespace "
                                        "n ON n.oid = p.pronamespace WHERE n.nspname || '.' || "
                                        "p.proname = ?), true")
                       : QStringLiteral("SELECT to_regclass(?) IS NOT NULL, "
                                        "coalesce(has_table_privilege(to_regclass(?), 'SELECT'), "
                                        "true)"),
                funcao ? QVariantList{objeto.nome} : QVariantList{objeto.nome, objeto.nome});
            q.next();
            if (objeto.tipo == QLatin1String("INDEX")) {
                if (!q.value(0).toBool())
                    achados.push_back({false, QStringLiteral("falta o índice recomendado %1 "
                                                             "(%2): os relatórios ficam mais "
                                                             "lentos")
                                                  .arg(objeto.nome, migracao.arquivo)});
            } else if (!q.value(0).toBool()) {
                achados.push_back({true, QStringLiteral("falta o objeto do plug-in %1 (%2)")
                                             .arg(objeto.nome, migracao.arquivo)});
            } else if (!q.value(1).toBool()) {
                achados.push_back({true, QStringLiteral("sem permissão de leitura: objeto do "
                                                        "plug-in %1")
                                             .arg(objeto.nome)});
            }
        }
    }
}

std::vector<VerificacaoBanco::Achado> VerificacaoBanco::verificar() const {
    std::vector<Achado> achados;
    for (const ContratoHost::Objeto& objeto : m_contrato) {
        if (objeto.tipo == ContratoHost::Tipo::Funcao)
            verificarFuncao(objeto, achados);
        else
            verificarRelacao(objeto, achados);
    }
    verificarPlugin(achados);
    return achados;
}
