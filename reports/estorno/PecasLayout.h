#pragma once
// What the four layouts are built of: the page frame, the footer, the synthetic and the
// analytic bodies, and the document columns both analytic layouts share. Internal to the
// layouts of the two kinds.
#include "platform/report/Report.h"
#include "reports/estorno/RelatoriosEstorno.h"

#include <memory>
#include <utility>
#include <vector>

namespace Estorno::Pecas {

extern const QString kMoeda;
extern const QString kPercent3;
extern const QString kPercent2;
extern const QString kData;
// The widest amount of one line: hundreds of millions, negative.
inline constexpr const char* kValorMaisLargo = "-999.999.999,99";

inline constexpr Qt::Alignment kEsq = Qt::AlignLeft | Qt::AlignVCenter;
inline constexpr Qt::Alignment kDir = Qt::AlignRight | Qt::AlignVCenter;

// Type sizes of a layout's frame and body.
struct Fontes {
    double titulo = 14;
    double parametros = 8;
    double codigo = 10;
    double grupo = 9;     // month texts
    double tipo = 9;      // the kind text of the kind header
    double cabecalho = 9; // column headings
    double detalhe = 8;
    double total = 8;
    double rodape = 7;
};

// One printed column of a layout.
struct Coluna {
    const char* titulo;
    const char* campo;
    const QString* formato = nullptr; // nullptr: the field's default text
    Qt::Alignment alinhamento = kDir;
    double largura = 0; // millimetres; 0: shares what the fixed columns leave
    // The widest text the host's column can print here (a nine-digit number, an amount in
    // the hundreds of millions): a fixed column grows to show it whole at the line's size.
    const char* maisLargo = nullptr;
    // Printed on a document's first line only.
    bool umaVezPorDocumento = false;
    // The heading at the kind's text size instead of the headings' size.
    bool tituloMaior = false;
    // The heading's name where the system names it, else ppLbl_Titulo_<campo>; the field's
    // is ppDBT_<campo>.
    const char* nomeTitulo = nullptr;
    // Hidden, with its subtotal, under the billing kinds of the credit reversal.
    bool ocultaNoFaturamento = false;
};

// The sheet and reading of a new layout.
struct Folha {
    plat::report::PageSetup::Paper papel;
    QPageLayout::Orientation orientacao;
    double margemInferior;
    // The query closes when the run has read its last row.
    bool fechaConsulta;
};

// Both analytic layouts: landscape Letter, the query closed after the last row.
inline constexpr Folha kFolhaAnalitica{.papel = plat::report::PageSetup::Paper::Letter,
                                       .orientacao = QPageLayout::Landscape,
                                       .margemInferior = 6.35,
                                       .fechaConsulta = true};

std::unique_ptr<plat::report::Report> novo(const char* nome, const char* pipeline,
                                           const Folha& folha);

// Page header frame: logo, title, parameter rows, report code and rules. Returns the
// height it takes.
double moldura(plat::report::Report& r, const ElementosCabecalho& nomes, const QString& titulo,
               const Fontes& f);

// Page footer: user, print date and time, page description.
void rodape(plat::report::Report& r, const ElementosCabecalho& nomes, const Fontes& f);

// An upper heading over columns primeira to ultima (counted from 0) of a synthetic layout.
struct GrupoTitulo {
    const char* texto;
    int primeira;
    int ultima;
};

// A synthetic layout's body: two-level headings in the page header (titulosDuplos: a
// column's own upper heading), one line per month, rules after the columns listed in
// divisorias, and a summary of running sums of the columns listed in totais.
void corpoSintetico(plat::report::Report& r, double topo, const std::vector<Coluna>& colunas,
                    const std::vector<GrupoTitulo>& grupos, const std::vector<int>& divisorias,
                    const std::vector<int>& totais,
                    const std::vector<std::pair<int, const char*>>& titulosDuplos);

// A label and figure of the month footer of an analytic layout.
struct ValorMes {
    const char* rotulo;
    const char* campo;
    const QString* formato;
};

// A kind subtotal of an analytic layout: its column and its element's name.
struct Subtotal {
    int coluna;
    const char* nome;
};

// The group names of an analytic layout: month, kind, and the zero-height document group
// that keeps a document together.
struct GruposAnaliticos {
    const char* mes;
    const char* tipo;
    const char* documento;
};

// An analytic layout's body: month group, kind group with headings and subtotals, and the
// document lines. Returns the elements of the columns marked ocultaNoFaturamento (heading,
// field and subtotal).
std::vector<plat::report::Element*> corpoAnalitico(plat::report::Report& r, const Fontes& f,
                                                   const std::vector<Coluna>& colunas,
                                                   const GruposAnaliticos& grupos,
                                                   const std::vector<ValorMes>& rodapeMes,
                                                   const std::vector<Subtotal>& subtotais);

// The document columns both analytic layouts share, in their order.
std::vector<Coluna> colunasAnaliticas();

} // namespace Estorno::Pecas
