#include "tools/estorno-relatorio/SaidasLote.h"

#include "platform/app/Exceptions.h"
#include "platform/db/PgNative.h"
#include "platform/db/Query.h"
#include "platform/querysource/QueryRowSource.h"
#include "platform/querysource/StatementPartsSource.h"
#include "platform/report/ReadAheadSource.h"
#include "platform/report/XlsxWriter.h"
#include "reports/estorno/AjusteE111.h"
#include "reports/estorno/ConsultasEstorno.h"
#include "reports/estorno/LayoutsEstorno.h"
#include "reports/estorno/ListasEstorno.h"
#include "session/U_Datamodule_Library.h"
#include "tools/estorno-relatorio/AcompanhamentoLote.h"

#include <QDateTime>
#include <memory>

namespace {

// The rows of the months up to one, or of that month alone (the year's rows read whole:
// twelve at most), in the query's own types.
class MesesAte : public plat::querysource::QueryRowSource {
public:
    MesesAte(plat::db::Query* consulta, int ultimo, bool soOUltimo = false)
        : QueryRowSource(consulta) {
        const int coluna = int(consulta->fieldNames().indexOf(QStringLiteral("MES")));
        for (int linha = 0; linha < consulta->recordCount(); ++linha) {
            const int mes = coluna < 0 ? ultimo : consulta->valueAt(linha, coluna).toInt();
            if (soOUltimo ? mes == ultimo : mes <= ultimo)
                m_linhas.push_back(linha);
        }
    }
    int rowCount() const override { return int(m_linhas.size()); }
    void readRow(int row, std::vector<QVariant>& values) override {
        QueryRowSource::readRow(m_linhas[size_t(row)], values);
    }
    void readColumns(int row, const std::vector<int>& columns,
                     std::vector<QVariant>& values) override {
        QueryRowSource::readColumns(m_linhas[size_t(row)], columns, values);
    }

private:
    std::vector<int> m_linhas;
};

// The rows as the sheet takes them, each also shown to someone else while the query is on it.
class LinhasObservadas : public plat::querysource::QueryRowSource {
public:
    LinhasObservadas(plat::db::Query* consulta,
                     const std::function<void(const plat::db::Query&)>& observador)
        : QueryRowSource(consulta), m_observador(observador) {}
    bool readNext(std::vector<QVariant>& values) override {
        if (!QueryRowSource::readNext(values))
            return false;
        if (m_observador)
            m_observador(*m_query);
        return true;
    }

private:
    const std::function<void(const plat::db::Query&)>& m_observador;
};

} // namespace

QString textoDaLista(const QStringList& sql, const QString& chave, const QString& campoChave,
                     const QString& campoTexto) {
    plat::db::Query q(nullptr, QStringLiteral("Data_Base"));
    q.setSql(sql);
    q.open();
    for (q.first(); !q.eof(); q.next())
        if (q.fieldByName(campoChave).asString() == chave)
            return q.fieldByName(campoTexto).asString();
    return {};
}

QString textoEmpresa(int empresa) {
    return textoDaLista(Estorno::sqlEmpresas(), QString::number(empresa),
                        QStringLiteral("CODIGO_EMPRESA"), QStringLiteral("RAZAO_SOCIAL"));
}

QString textoMes(const QString& mes) {
    return textoDaLista(Estorno::sqlMeses(), mes, QStringLiteral("NUMERO"), QStringLiteral("MES"));
}

bool escreverPdf(const Estorno::Relatorio& escolha, int empresa, int ano, const QString& mes,
                 const QString& arquivo, AcompanhamentoLote& acompanhamento) {
    // The header's look-ups come first: the connection serves nothing else while its rows
    // are coming.
    auto layout = escolha.criarLayout();
    const Estorno::Cabecalho cabecalho = Estorno::lerCabecalho(
        escolha, *layout, textoEmpresa(empresa), QString::number(ano), textoMes(mes));
    layout->pipeline().onRowsRead = [&](int linhas) { acompanhamento.linhas(linhas); };
    layout->onPageWritten = [&](int feitas, int total) { acompanhamento.paginas(feitas, total); };
    plat::db::Query consulta(nullptr, QStringLiteral("Data_Base"));
    consulta.setSql(Estorno::linhasConsulta(escolha.consulta));
    Estorno::vincularParametros(consulta, empresa, ano, mes);
    consulta.setUnidirectional(true);
    // Read as the window reads (a year month by month), on a thread of its own: the server
    // works on the next rows while pages are drawn; the thread reads the connection through
    // libpq alone, never through the query.
    const Estorno::Leitura partes = Estorno::leituraPorPartes(escolha, mes);
    const auto figuras = Estorno::consultaDeFiguras(escolha);
    auto meses = std::make_unique<plat::querysource::StatementPartsSource>(
        consulta, partes.parametro, partes.valores, figuras.get());
    meses->open();
    if (meses->atEnd())
        return false;
    auto cancelar = std::make_shared<plat::db::CancelRequest>(
        plat::db::nativeConnection(DataModule_Library->Database1->connection()));
    layout->pipeline().setSource(std::make_unique<plat::report::ReadAheadSource>(
        std::move(meses), [cancelar] { cancelar->send(); }));
    plat::report::Report* raw = layout.get();
    layout->beforePrint = [&] { Estorno::preencherCabecalho(escolha, *raw, cabecalho); };
    layout->printToPdf(arquivo);
    return true;
}

int escreverAnaliticoDoMes(const Estorno::Relatorio& escolha, int empresa, int ano,
                           const QString& mes, const QString& xlsx, const QString& pdf,
                           AcompanhamentoLote& acompanhamento,
                           const std::function<void(const plat::db::Query&)>& aCadaLinha) {
    auto layout = escolha.criarLayout();
    // The header's look-ups come first: the connection serves nothing else while its rows
    // are coming.
    const Estorno::Cabecalho cabecalho = Estorno::lerCabecalho(
        escolha, *layout, textoEmpresa(empresa), QString::number(ano), textoMes(mes));
    Estorno::preencherCabecalho(escolha, *layout, cabecalho);
    plat::db::Query consulta(nullptr, QStringLiteral("Data_Base"));
    Estorno::prepararConsulta(consulta, escolha, empresa, ano, mes);
    // Rows as the server sends them, into the layout's compact store (on disk past its
    // memory), never held whole by the connection.
    consulta.setUnidirectional(true);
    consulta.open();
    if (consulta.isEmpty())
        return 0;
    layout->pipeline().onRowsRead = [&](int linhas) { acompanhamento.linhas(linhas); };
    layout->onPageWritten = [&](int feitas, int total) { acompanhamento.paginas(feitas, total); };
    layout->pipeline().setSource(std::make_unique<LinhasObservadas>(&consulta, aCadaLinha));
    // The spreadsheet reads every row into the store; the PDF is then laid out from it.
    const int linhas = plat::report::XlsxWriter::write(xlsx, *layout);
    plat::report::Report* raw = layout.get();
    layout->beforePrint = [&] { Estorno::preencherCabecalho(escolha, *raw, cabecalho); };
    layout->printToPdf(pdf);
    return linhas;
}

plat::report::Decimal escreverSinteticoAteMes(const Estorno::Relatorio& escolha, int empresa,
                                              int ano, const QString& mes, const QString& xlsx,
                                              const QString& pdf,
                                              AcompanhamentoLote& acompanhamento) {
    plat::db::Query consulta(nullptr, QStringLiteral("Data_Base"));
    consulta.setSql(Estorno::linhasConsulta(escolha.consulta));
    Estorno::vincularParametros(consulta, empresa, ano, QStringLiteral("00"));
    consulta.open();
    acompanhamento.linhas(consulta.recordCount());
    // The month's figure from the month's rows, summed exactly.
    const plat::report::Decimal valor = Estorno::estornoDoMes(escolha, consulta, mes.toInt());
    if (xlsx.isEmpty() && pdf.isEmpty())
        return valor;

    // The month's PDF, from its rows, with the header a run of the month has.
    {
        auto layout = escolha.criarLayout();
        const Estorno::Cabecalho cabecalho = Estorno::lerCabecalho(
            escolha, *layout, textoEmpresa(empresa), QString::number(ano), textoMes(mes));
        layout->onPageWritten = [&](int feitas, int total) {
            acompanhamento.paginas(feitas, total);
        };
        layout->pipeline().setSource(std::make_unique<MesesAte>(&consulta, mes.toInt(), true));
        plat::report::Report* raw = layout.get();
        layout->beforePrint = [&] { Estorno::preencherCabecalho(escolha, *raw, cabecalho); };
        layout->printToPdf(pdf);
    }

    // The spreadsheet of the months up to this one, with the chart.
    auto layout = escolha.criarLayout();
    Estorno::preencherCabecalho(escolha, *layout, textoEmpresa(empresa), QString::number(ano),
                                textoMes(mes));
    MesesAte linhas(&consulta, mes.toInt());
    plat::report::XlsxWriter::Parameters parametros = layout->parameters;
    parametros.emplace_back(QStringLiteral("Meses"), QStringLiteral("01 a %1").arg(mes));
    parametros.emplace_back(QStringLiteral("Gerado em"), QDateTime::currentDateTime());
    plat::report::XlsxWriter::write(
        xlsx, linhas, plat::report::XlsxWriter::displayFormats(*layout), parametros,
        {QStringLiteral("ICMS a Estornar"), QStringLiteral("MES_EXTENSO"),
         QString::fromLatin1(escolha.colunaDoValor)});
    return valor;
}
