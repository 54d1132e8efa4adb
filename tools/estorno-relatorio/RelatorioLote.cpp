// Batch tool: runs one of the four computations for a company, year and month without a
// window, and writes the report as PDF (same layouts and header as the window) or the
// query's rows as CSV or XLSX; or writes the month's E111 line of the EFD ICMS/IPI.
#include "tools/estorno-relatorio/RelatorioLote.h"

#include "platform/db/PgNative.h"
#include "platform/db/Query.h"
#include "platform/querysource/QueryRowSource.h"
#include "platform/report/OutputFile.h"
#include "platform/report/XlsxWriter.h"
#include "reports/estorno/ConsultasEstorno.h"
#include "reports/estorno/LayoutsEstorno.h"
#include "reports/estorno/ListasEstorno.h"
#include "session/DireitoEmpresa.h"
#include "tools/estorno-relatorio/AcompanhamentoLote.h"
#include "tools/estorno-relatorio/ConexaoLote.h"
#include "tools/estorno-relatorio/CsvWriter.h"
#include "tools/estorno-relatorio/EfdLote.h"
#include "tools/estorno-relatorio/SaidasLote.h"

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

// Rows a spreadsheet sheet takes, the header included: a sheet's whole unless the tests ask
// for fewer (ESTORNO_TESTE_LINHAS_POR_FOLHA), to see a result go on to a second sheet
// without a million rows.
int linhasPorFolha() {
    bool ok = false;
    const int pedidas = qEnvironmentVariableIntValue("ESTORNO_TESTE_LINHAS_POR_FOLHA", &ok);
    return ok && pedidas >= 2 ? std::min(pedidas, plat::report::XlsxWriter::MaxSheetRows)
                              : plat::report::XlsxWriter::MaxSheetRows;
}

} // namespace

Saida executarLinhaE111(const Opcoes& opcoes) {
    const auto modulo = abrirConexao();
    const Estorno::Periodo periodo = periodoDasOpcoes(opcoes);
    const AcompanhamentoLote acompanhamento(
        plat::db::nativeConnection(modulo->Database1->connection()));
    return Saida(escreverEfd(opcoes.empresa, periodo.ano, periodo.mes, opcoes.credito, opcoes.efd));
}

Saida executarRelatorio(const Opcoes& opcoes) {
    const Estorno::Relatorio& escolha = Estorno::relatorio(
        opcoes.analitico ? Estorno::Forma::Analitico : Estorno::Forma::Sintetico,
        opcoes.credito ? Estorno::Tipo::EstornoCredito : Estorno::Tipo::ConsumoProprio);
    const int empresa = opcoes.empresa;

    const auto modulo = abrirConexao();
    const Estorno::Periodo periodo = periodoDasOpcoes(opcoes);
    const int ano = periodo.ano;
    const QString& mes = periodo.mes;

    // The user's right to the company first, for every output, as the window offers only
    // the companies of its list. The header's look-ups come before the computation too: the
    // connection serves nothing else while its rows are coming.
    try {
        DireitoEmpresa::exigirVisivel(empresa);
    } catch (const DireitoEmpresa::SemPermissao& e) {
        throw ErroDeArgumento(e.message());
    }
    plat::db::PgConnection* conexao = plat::db::nativeConnection(modulo->Database1->connection());
    AcompanhamentoLote acompanhamento(conexao);
    const auto semDados = [] {
        erro(QStringLiteral("Não há dados para a Impressão do Relatório para os parâmetros "
                            "informados."));
        return Saida::SemDados;
    };
    if (!opcoes.pdf.isEmpty())
        return escreverPdf(escolha, empresa, ano, mes, opcoes.pdf, acompanhamento) ? Saida::Ok
                                                                                   : semDados();

    // A spreadsheet takes its parameters from the header, filled before the rows come.
    auto layout = escolha.criarLayout();
    if (!opcoes.xlsx.isEmpty())
        Estorno::preencherCabecalho(escolha, *layout,
                                    Estorno::lerCabecalho(escolha, *layout, textoEmpresa(empresa),
                                                          QString::number(ano), textoMes(mes)));
    layout->pipeline().onRowsRead = [&](int linhas) { acompanhamento.linhas(linhas); };
    plat::db::Query consulta(nullptr, QStringLiteral("Data_Base"));
    Estorno::prepararConsulta(consulta, escolha, empresa, ano, mes);
    // Rows are taken as the server sends them (straight to the CSV, or into the layout's
    // compact store), never held whole by the connection.
    consulta.setUnidirectional(true);

    consulta.open();
    if (consulta.isEmpty())
        return semDados();

    if (!opcoes.csv.isEmpty()) {
        // Replaces the file only once the new one is complete.
        plat::report::OutputFile arquivo(opcoes.csv);
        arquivo.openOrRaise();
        escreverCsv(consulta, arquivo, [&](int linhas) { acompanhamento.linhas(linhas); });
        arquivo.commitOrRaise();
        return Saida::Ok;
    }

    layout->pipeline().setSource(std::make_unique<plat::querysource::QueryRowSource>(&consulta));
    plat::report::XlsxWriter::write(opcoes.xlsx, *layout, linhasPorFolha());
    return Saida::Ok;
}
