#pragma once
// The batch tool's outputs of one report, shared by a single run and the month close: the
// header texts as the window's lists show them, the PDF through the report's layout (read
// as the window reads it), and the synthetic spreadsheet with its chart by month.
#include "platform/report/Decimal.h"

#include <QString>
#include <functional>

class AcompanhamentoLote;
namespace plat::db {
class Query;
}
namespace Estorno {
struct Relatorio;
}

// The text the window's list shows for a key, from the same statement as the window.
QString textoDaLista(const QStringList& sql, const QString& chave, const QString& campoChave,
                     const QString& campoTexto);
QString textoEmpresa(int empresa);
QString textoMes(const QString& mes);

// The report as PDF, its rows read as the window reads them on a thread of their own while
// pages are drawn. False, and nothing written, when it has no rows.
bool escreverPdf(const Estorno::Relatorio& relatorio, int empresa, int ano, const QString& mes,
                 const QString& arquivo, AcompanhamentoLote& acompanhamento);

// The month close's outputs of one kind, each computation read once.
// The analytic report of the month: its rows read once into the layout's store (each also
// handed to aCadaLinha while the query is on it), then the XLSX and the PDF from the stored
// rows. Returns the rows; none, and no file, when there are none.
int escreverAnaliticoDoMes(const Estorno::Relatorio& relatorio, int empresa, int ano,
                           const QString& mes, const QString& xlsx, const QString& pdf,
                           AcompanhamentoLote& acompanhamento,
                           const std::function<void(const plat::db::Query&)>& aCadaLinha);
// The synthetic report read once for the year's months up to mes: the XLSX of those months with
// its chart, the PDF of the month (its rows alone, as a run of the month prints them), and the
// month's figure (its figure column summed exactly over the month's rows), returned. Without
// file names, only the figure.
plat::report::Decimal escreverSinteticoAteMes(const Estorno::Relatorio& relatorio, int empresa,
                                              int ano, const QString& mes, const QString& xlsx,
                                              const QString& pdf,
                                              AcompanhamentoLote& acompanhamento);
