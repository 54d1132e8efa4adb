// What a group's process of the month close does for one kind (see Execucao.cpp for how the
// close runs it): each computation read once, its files written into the group's folder, and
// the record of its figures handed back on standard output.
#include "platform/db/ConnectionSettings.h"
#include "platform/db/PgNative.h"
#include "platform/db/Query.h"
#include "platform/report/OutputFile.h"
#include "reports/estorno/AjusteE111.h"
#include "reports/estorno/ConsultasEstorno.h"
#include "reports/estorno/LayoutsEstorno.h"
#include "reports/estorno/ListasEstorno.h"
#include "session/DireitoEmpresa.h"
#include "tools/estorno-relatorio/AcompanhamentoLote.h"
#include "tools/estorno-relatorio/ConexaoLote.h"
#include "tools/estorno-relatorio/SaidasLote.h"
#include "tools/estorno-relatorio/fechamento/FechamentoLote.h"
#include "tools/estorno-relatorio/fechamento/RegistroGrupo.h"
#include "tools/estorno-relatorio/fechamento/Replica.h"

#include <QDir>
#include <QFileInfo>
#include <csignal>
#include <cstdio>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

// The record, on standard output, whole or not at all.
void entregar(const QByteArray& registro) {
    // One write may take only part of the record, so the loop goes on from the first byte not yet
    // taken. If a pipe takes 65536 of 100000 bytes, the next call starts at offset 65536 with
    // 34464 left. An empty record writes nothing.
    qsizetype feito = 0;
    while (feito < registro.size()) {
        const ssize_t n =
            ::write(STDOUT_FILENO, registro.constData() + feito, size_t(registro.size() - feito));
        // A signal that arrived before any byte was taken is no failure, so the same offset is
        // tried again.
        if (n < 0 && errno == EINTR)
            continue;
        // Zero counts as a failure too: with no progress the loop would never end.
        if (n <= 0)
            throw plat::Exception(QStringLiteral("O registro do grupo não pôde ser entregue."));
        feito += n;
    }
}

} // namespace

Saida executarGrupoDoFechamento(const Opcoes& opcoes) {
    // The process ends with the close that started it, even when that one is killed outright.
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    // The death signal covers only a parent that ends after prctl. If the close had already ended
    // by then, this process has another parent, which the comparison shows. A processoPai of 0
    // skips the test.
    if (opcoes.processoPai != 0 && ::getppid() != pid_t(opcoes.processoPai)) {
        erro(QStringLiteral("o fechamento que iniciou este grupo já terminou"));
        return Saida::Erro;
    }
    const auto modulo = abrirConexao(false);
    const Estorno::Periodo periodo = periodoDasOpcoes(opcoes);
    AcompanhamentoLote acompanhamento(
        plat::db::nativeConnection(DataModule_Library->Database1->connection()));
    // The wait comes before any figure is read, so that the figures are not taken from a standby
    // still behind the position the close noted on the primary.
    if (!opcoes.posicaoPrincipal.isEmpty())
        esperarReplica(
            plat::db::nativeConnection(DataModule_Library->Database1->connection()),
            opcoes.posicaoPrincipal,
            plat::db::ConnectionSettings::load(QStringLiteral("estorno")).readWaitSeconds);
    const int empresa = opcoes.grupoEmpresa;
    try {
        DireitoEmpresa::exigirVisivel(empresa);
    } catch (const DireitoEmpresa::SemPermissao& e) {
        throw ErroDeArgumento(e.message());
    }
    const auto tipo =
        opcoes.credito ? Estorno::Tipo::EstornoCredito : Estorno::Tipo::ConsumoProprio;
    const auto& sintetico = Estorno::relatorio(Estorno::Forma::Sintetico, tipo);
    const auto& analitico = Estorno::relatorio(Estorno::Forma::Analitico, tipo);
    const QString nome = QString::fromLatin1(sintetico.nomeTipo);
    const QString& pasta = opcoes.pasta;
    const auto em = [&](const QString& arquivo) { return QDir(pasta).filePath(arquivo); };

    // Both branches below feed this the analytic rows, and the check compares the resulting hash
    // with the closed one. The two must therefore pass the same rows in the same order, or an
    // unchanged month would show as changed.
    LinhasCanonicas linhas(analitico);
    QStringList observacoes;
    Figura fig;
    fig.tipo = nome;
    if (!opcoes.somenteRegistro) {
        if (!QDir().mkpath(pasta))
            throw plat::Exception(QStringLiteral("A pasta \"%1\" não pôde ser criada.").arg(pasta));
        fig.valor =
            escreverSinteticoAteMes(sintetico, empresa, periodo.ano, periodo.mes,
                                    em(nome + QStringLiteral("-sintetico.xlsx")),
                                    em(nome + QStringLiteral("-sintetico.pdf")), acompanhamento);
        // The callback hashes each row as the report is written, so files and fingerprint come
        // from one reading of the query.
        const int n =
            escreverAnaliticoDoMes(analitico, empresa, periodo.ano, periodo.mes,
                                   em(nome + QStringLiteral("-analitico.xlsx")),
                                   em(nome + QStringLiteral("-analitico.pdf")), acompanhamento,
                                   [&](const plat::db::Query& q) { linhas.linha(q); });
        if (n == 0)
            observacoes << QStringLiteral("sem linhas no mês: relatórios analíticos não gerados");
        // The adjustment is worked out from the synthetic value just obtained, so it must follow
        // it. A missing code or nothing to reverse becomes a note and the group goes on; other
        // exceptions leave the function and no record is handed over.
        try {
            const Estorno::AjusteE111 ajuste = Estorno::ajusteE111DoMes(
                empresa, periodo.ano, periodo.mes, opcoes.credito, fig.valor);
            const QString arquivo = QStringLiteral("E111-%1.txt").arg(nome);
            plat::report::OutputFile saida(em(arquivo));
            saida.openOrRaise();
            saida.write(Estorno::linhaE111(ajuste));
            saida.commitOrRaise();
            // Set only after the commit, so the record never names a file that was not finished.
            // The path starts at the group's folder, as in "empresa-7/E111-...", because the
            // month's folder is still to move to its final place.
            fig.e111 = QFileInfo(pasta).fileName() + u'/' + arquivo;
        } catch (const Estorno::EAjusteNaoConfigurado&) {
            observacoes << QStringLiteral("E111 não gerado: sem código de ajuste configurado");
        } catch (const Estorno::ESemEstorno&) {
            observacoes << QStringLiteral("E111 não gerado: nada a estornar no mês");
        }
    } else {
        // Without file names, the same function as in the close gives the value, so close and
        // check compare like with like.
        fig.valor = escreverSinteticoAteMes(sintetico, empresa, periodo.ano, periodo.mes, {}, {},
                                            acompanhamento);
        plat::db::Query consulta(nullptr, QStringLiteral("Data_Base"));
        Estorno::prepararConsulta(consulta, analitico, empresa, periodo.ano, periodo.mes);
        consulta.setUnidirectional(true);
        consulta.open();
        for (consulta.first(); !consulta.eof(); consulta.next()) {
            linhas.linha(consulta);
            // Progress is told once every 4096 lines: a month of 10000 lines reports at 4096 and
            // 8192.
            if (linhas.linhas() % 4096 == 0)
                acompanhamento.linhas(int(linhas.linhas()));
        }
    }
    fig.linhas = linhas.linhas();
    fig.sha256 = linhas.sha256();
    // This empties the accumulator, so it can be taken only once.
    fig.documentos = linhas.tomarDocumentos();
    fig.observacao = observacoes.join(QStringLiteral("; "));
    // Checked before the handover, since the close takes a delivered record as the finished
    // result.
    AcompanhamentoLote::verificar();
    std::vector<Figura> figuras;
    figuras.push_back(std::move(fig));
    entregar(escreverRegistro(figuras));
    return Saida::Ok;
}
