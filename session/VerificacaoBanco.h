#pragma once
// Whether a host database has everything the reports need: every object and column of the
// host contract, readable by the session's role; the plug-in's own objects at this build's
// version; and the recommended indexes (a missing one only slows the reports down).
#include "session/ContratoHost.h"
#include "session/Migracao.h"

#include <QSqlDatabase>
#include <QString>
#include <map>
#include <vector>

class VerificacaoBanco {
public:
    struct Achado {
        bool impede; // the reports cannot run (otherwise a warning)
        QString texto;
    };

    explicit VerificacaoBanco(QSqlDatabase conexao,
                              std::vector<ContratoHost::Objeto> contrato = ContratoHost::objetos(),
                              std::vector<Migracao> migracoes = Migracao::doPrograma());

    // Every finding, in the order checked; empty when nothing is missing.
    std::vector<Achado> verificar() const;

    // A column of one of the plug-in's own tables and the migration that made it.
    struct ColunaPlugin {
        QString nome;
        QString arquivo;
    };
    // The columns of the plug-in's own tables ("schema.table"), as the migrations leave
    // them: CREATE TABLE's list, then ALTER TABLE's ADD, DROP and RENAME COLUMN, in order.
    static std::map<QString, std::vector<ColunaPlugin>>
    colunasDoPlugin(const std::vector<Migracao>& migracoes);

private:
    void verificarRelacao(const ContratoHost::Objeto& objeto, std::vector<Achado>& achados) const;
    void verificarFuncao(const ContratoHost::Objeto& objeto, std::vector<Achado>& achados) const;
    void verificarPlugin(std::vector<Achado>& achados) const;
    void verificarColunasDoPlugin(std::vector<Achado>& achados) const;

    QSqlDatabase m_conexao;
    std::vector<ContratoHost::Objeto> m_contrato;
    std::vector<Migracao> m_migracoes;
};
