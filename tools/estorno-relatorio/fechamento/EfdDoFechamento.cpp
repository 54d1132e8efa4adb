#include "tools/estorno-relatorio/fechamento/EfdDoFechamento.h"

#include "tools/estorno-relatorio/efd/EfdDoMes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

enum { Ok = 0, SemEstorno = 3 }; // of aplicarEfdDoGrupo

} // namespace

// In the leader, not in the groups' processes: these run one per kind, while a file takes
// both kinds' lines at once; and the summary needs each file's name, which the leader then has
// without a change to the groups' record.
Saida aplicarEfdsDoFechamento(const std::vector<Grupo>& grupos, const Estorno::Periodo& periodo,
                              const QString& pastaMes, const Opcoes& opcoes,
                              std::map<int, EfdDoFechamento>& porGrupo) {
    const Estorno::Efd::OpcoesEfd efd{opcoes.e113, opcoes.omitirFaltantes};
    for (const Grupo& g : grupos) {
        // The ERP's file names its establishment by the CNPJ's digits: two groups with the
        // same digits would each write their own half of the month into a copy of one file.
        if (g.mesmosDigitos) {
            porGrupo[g.codigo()].observacao =
                QStringLiteral("EFD não aplicada: outro grupo tem um CNPJ com os mesmos dígitos; "
                               "corrija o cadastro das empresas para que o arquivo seja de um "
                               "só grupo");
            continue;
        }
        // The file's name comes from the ERP's file, known once it is found: a name of the
        // step's own until then (the month's folder is hidden until the close is whole).
        const QString pastaGrupo = QDir(pastaMes).filePath(g.pasta);
        const QString provisorio = QDir(pastaGrupo).filePath(QStringLiteral("EFD.tmp"));
        Estorno::Efd::EfdDoGrupo r = Estorno::Efd::aplicarEfdDoGrupo(
            g.codigo(), periodo.ano, periodo.mes, opcoes.pastaEfd, provisorio, efd);
        EfdDoFechamento& e = porGrupo[g.codigo()];
        e.observacao = r.observacao;
        if (r.saida == SemEstorno)
            continue;
        if (r.saida != Ok) {
            QFile::remove(provisorio);
            erro(QStringLiteral("grupo %1: %2; nada foi gravado").arg(g.pasta, r.observacao));
            return Saida(r.saida);
        }
        const QString nome = QStringLiteral("EFD-") + QFileInfo(r.entrada).fileName();
        if (!QDir(pastaGrupo).rename(QStringLiteral("EFD.tmp"), nome))
            throw plat::Exception(
                QStringLiteral("O arquivo da EFD do grupo %1 não pôde ser gravado como %2.")
                    .arg(g.pasta, nome));
        e.arquivo = g.pasta + u'/' + nome;
    }
    return Saida::Ok;
}
