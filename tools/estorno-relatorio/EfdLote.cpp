/*
 * Carries out the tool's EFD commands. escreverEfd computes the E111 line, writes it and sums up
 * the result, on a session the caller has opened. The other two hand the work to Estorno::Efd and
 * wrap its result in a Saida: applying a month opens its own connection, while checking a file
 * needs none.
 */
#include "tools/estorno-relatorio/EfdLote.h"

#include "platform/db/PgNative.h"
#include "platform/report/OutputFile.h"
#include "reports/estorno/AjusteE111.h"
#include "tools/estorno-relatorio/AcompanhamentoLote.h"
#include "tools/estorno-relatorio/ConexaoLote.h"
#include "tools/estorno-relatorio/efd/EfdDoMes.h"

#include <cstdio>
#include <vector>

int escreverEfd(int empresa, int ano, const QString& mes, bool estornoCredito,
                const QString& arquivo) {
    std::vector<Estorno::AjusteE111> linhas;
    // The line is computed before the output is opened, so the returns with 2 and 3 leave the
    // target untouched.
    try {
        linhas.push_back(Estorno::ajusteE111DoMes(empresa, ano, mes, estornoCredito));
    } catch (const Estorno::EEmpresaInvalida& e) {
        std::fprintf(stderr, "estorno-relatorio: %s\n", qPrintable(e.message()));
        return 2;
    } catch (const Estorno::ESemEstorno& e) {
        std::fprintf(stderr, "estorno-relatorio: %s Nenhum arquivo gravado.\n",
                     qPrintable(e.message()));
        return 3;
    }

    plat::report::OutputFile saida(arquivo);
    saida.openOrRaise();
    plat::report::Decimal total;
    for (const Estorno::AjusteE111& linha : linhas) {
        saida.write(Estorno::linhaE111(linha));
        total += linha.valor;
    }
    // The summary comes after the commit, so a commit that raises is never reported as written.
    saida.commitOrRaise();
    // With the line on standard output, what was written is said on standard error.
    FILE* resumo =
        arquivo == QLatin1String(plat::report::OutputFile::StandardOutput) ? stderr : stdout;
    const QString quantas = linhas.size() == 1 ? QStringLiteral("1 linha")
                                               : QStringLiteral("%1 linhas").arg(linhas.size());
    std::fprintf(resumo, "%s\n",
                 qPrintable(QStringLiteral("E111 de %1/%2 gravado em %3 (%4).")
                                .arg(mes, QString::number(ano), arquivo, quantas)));
    std::fprintf(
        resumo, "%s\n",
        qPrintable(QStringLiteral("VL_ESTORNOS_CRED do E110: %1").arg(Estorno::valorEfd(total))));
    return 0;
}

Saida executarAplicarEfd(const Opcoes& opcoes) {
    const auto modulo = abrirConexao();
    const Estorno::Periodo periodo = periodoDasOpcoes(opcoes);
    // Never read again: it works by being alive while the file is applied. Declared after modulo,
    // it is destroyed before the connection whose statement it may cancel.
    const AcompanhamentoLote acompanhamento(
        plat::db::nativeConnection(modulo->Database1->connection()));
    return Saida(Estorno::Efd::aplicarEfdDoMes(opcoes.empresa, periodo.ano, periodo.mes,
                                               opcoes.efdEntrada, opcoes.efdSaida,
                                               {opcoes.e113, opcoes.omitirFaltantes}));
}

Saida executarVerificarEfd(const Opcoes& opcoes) {
    return Saida(Estorno::Efd::verificarArquivoEfd(opcoes.efdEntrada));
}
