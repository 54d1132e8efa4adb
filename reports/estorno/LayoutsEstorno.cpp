/*
 * Builds the four printed layouts of the reversal reports and keeps the table that ties each to
 * its query and header element names. A layout starts in novo, gets its page header from moldura,
 * its bands from corpoSintetico or corpoAnalitico, and its page footer from rodape. Callers pick a
 * table entry with relatorio or escolherRelatorio, ask leituraPorPartes how to read the rows, and
 * have preencherCabecalho replace the placeholder captions. Elements are found again by name, so a
 * name changed where it is drawn must also change where it is looked up.
 */
#include "reports/estorno/LayoutsEstorno.h"

#include "reports/estorno/ListasEstorno.h"
#include "session/U_FuncoesServidor.h"

#include <vector>

using namespace plat::report;

namespace Estorno {

namespace {

// Columns and month values hold pointers to these strings, not copies, so they have to outlive
// every column list; namespace scope sees to that.
const QString kMoeda = QStringLiteral("#,0.00;-#,0.00");
const QString kPercent3 = QStringLiteral("#,0.000%;-#,0.000%");
const QString kPercent2 = QStringLiteral("#,0.00%;-#,0.00%");
const QColor kCinza(215, 215, 215);

constexpr Qt::Alignment kEsq = Qt::AlignLeft | Qt::AlignVCenter;
constexpr Qt::Alignment kDir = Qt::AlignRight | Qt::AlignVCenter;
constexpr Qt::Alignment kCentro = Qt::AlignHCenter | Qt::AlignVCenter;

// Type sizes of a layout's frame and body.
struct Fontes {
    // Sizes are in points. moldura and corpoAnalitico derive row heights from them, so a larger
    // size also takes more vertical room. corpoSintetico uses its own fixed 7 points instead.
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
    const QString* formato; // nullptr: the field's default text
    Qt::Alignment alinhamento;
    // A width of 0 marks a column that takes the remaining space; several such columns share it
    // equally.
    double largura; // millimetres; the widest text column takes what is left
    // Makes corpoAnalitico print the value on the first line of a document and leave it blank on
    // the lines after.
    bool umaVezPorDocumento = false;
    // When null, the name is derived from campo. The names given explicitly in colunasAnaliticas
    // are ones ppGroupHeaderBand5BeforePrint looks up, so they must match its list.
    const char* nomeTitulo = nullptr; // element names where the system names them
    const char* nomeCampo = nullptr;
    bool ocultaNoFaturamento = false;
};

// Left edges of the columns laid across the printable width; the column of width 0 takes
// the space that is left.
std::vector<Box> distribuir(const std::vector<Coluna>& colunas, double largura, double folga) {
    // There is one gap fewer than columns, so the list must hold at least one column.
    double fixo = folga * double(colunas.size() - 1);
    int flexiveis = 0;
    for (const Coluna& c : colunas) {
        fixo += c.largura;
        flexiveis += c.largura == 0;
    }
    // On A4 portrait, 210 mm less two margins of 6.35 leave 197.3. The own-consumption synthetic
    // layout has 7 gaps of 0.8 and fixed widths of 22 and 19, 46.6 in all, so its six flexible
    // columns get 150.7 / 6, about 25.1 mm. The remainder is not clamped: fixed widths must stay
    // below the printable width.
    const double sobra = flexiveis ? (largura - fixo) / flexiveis : 0;
    std::vector<Box> boxes;
    double x = 0;
    for (const Coluna& c : colunas) {
        const double w = c.largura == 0 ? sobra : c.largura;
        boxes.push_back(Box{x, 0, w, 0});
        x += w + folga;
    }
    return boxes;
}

// DOCUMENTO has no name of its own and becomes "ppLbl_Titulo_DOCUMENTO", while CODIGO_PRODUTO
// keeps "ppLbl_CodigoProduto".
QString nomeTitulo(const Coluna& c) {
    return c.nomeTitulo ? QString::fromLatin1(c.nomeTitulo)
                        : QStringLiteral("ppLbl_Titulo_") + QString::fromLatin1(c.campo);
}

// corpoAnalitico itself adds "ppDBT_MES_EXTENSO" and "ppDBT_TIPO", so an analytic column on either
// of those fields would need an explicit name to stay distinct.
QString nomeCampo(const Coluna& c) {
    return c.nomeCampo ? QString::fromLatin1(c.nomeCampo)
                       : QStringLiteral("ppDBT_") + QString::fromLatin1(c.campo);
}

// Page header frame: logo, title, parameter rows, report code and rules. Returns the
// height it takes.
double moldura(Report& r, const ElementosCabecalho& nomes, const QString& titulo, const Fontes& f) {
    Band& h = r.pageHeader();
    const double w = r.page.printableWidth();
    Image* logo = h.addImage(QString::fromLatin1(nomes.logo), Box{0, 0, 40.7, 16.1});
    // Zero means the logo has not been requested yet; lerCabecalho sets 1 when it asks for it.
    logo->tag = 0;
    h.addLabel(QStringLiteral("ppLbl_Titulo"), Box{45, 5, w - 45, 8}, titulo,
               TextElement::arial(f.titulo, true), kDir);
    h.addHorizontalLine(QStringLiteral("ppLine_Titulo"), 0, 17.2, w);

    const QFont italico = TextElement::arial(f.parametros, false, true);
    // Points become millimetres first: 8 pt is about 2.82 mm, which gives a row of about 4.09 mm.
    const double linha = f.parametros / PointsPerMm * 1.45; // the text's height with some leading
    struct Par {
        const char* rotulo;
        const char* nomeRotulo;
        const char* nomeValor;
        const char* textoProjeto;
    } pares[] = {
        {"Empresa:", "ppLbl_RotuloEmpresa", nomes.empresa, "LbEmpresa"},
        {"Ano Calendário:", "ppLbl_RotuloAno", nomes.ano, "Lbl_AnoCalendario"},
        {"Mês:", "ppLbl_RotuloMes", nomes.mes, "Lbl_Mes"},
    };
    double y = 18.4;
    for (const Par& p : pares) {
        h.addLabel(QString::fromLatin1(p.nomeRotulo), Box{0, y, 24, linha},
                   QString::fromUtf8(p.rotulo), italico, kDir);
        // The caption is a placeholder until preencherCabecalho finds the label by this name and
        // writes the real text.
        h.addLabel(QString::fromLatin1(p.nomeValor), Box{25, y, w - 60, linha},
                   QString::fromLatin1(p.textoProjeto), italico, kEsq);
        y += linha;
    }
    // The report code sits on a grey box at the right margin, level with the month row.
    const double yMes = y - linha;
    // The box starts 0.8 mm above the row and is 1.6 mm taller than it, so it overhangs equally
    // above and below. The loop has already moved y past the month row, hence the step back in
    // yMes.
    h.addShape(QStringLiteral("ppShape_Codigo"), Box{w - 24, yMes - 0.8, 24, linha + 1.6}, kCinza);
    h.addLabel(QStringLiteral("ppLbl_Codigo"), Box{w - 24, yMes - 0.8, 24, linha + 1.6},
               QStringLiteral("FIS007"), TextElement::arial(f.codigo, true), kCentro);
    // The grey box reaches 0.8 mm below the last row, so the rule drawn 1.6 mm below clears it by
    // another 0.8.
    y += 1.6;
    h.addHorizontalLine(QStringLiteral("ppLine_Parametros"), 0, y, w);
    // The caller continues from here. With 8 pt parameters that is 18.4 + 3 x 4.09 + 1.6 + 0.6,
    // about 32.9 mm from the top of the band.
    return y + 0.6;
}

// Page footer: user, print date and time, page description.
void rodape(Report& r, const ElementosCabecalho& nomes, const Fontes& f) {
    Band& b = r.pageFooter();
    const double w = r.page.printableWidth();
    const QFont fonte = TextElement::arial(f.rodape);
    // The texts end at 1.2 + 3.2 = 4.4 mm, which fits within this height.
    b.height = 5;
    b.addHorizontalLine(QStringLiteral("ppLine_Rodape"), 0, 0.3, w);
    b.addLabel(QStringLiteral("ppLbl_RotuloUsuario"), Box{0, 1.2, 12, 3.2},
               QStringLiteral("Usuário:"), fonte, kEsq);
    // Another placeholder: preencherCabecalho replaces it with the database user.
    b.addLabel(QString::fromLatin1(nomes.usuario), Box{12.5, 1.2, 70, 3.2},
               QStringLiteral("NomeUsuario"), fonte, kEsq);
    b.addSystemVariable(QStringLiteral("ppSystemVariable_DataHora"),
                        SystemVariable::Kind::PrintDateTime, Box{w / 2 - 25, 1.2, 50, 3.2}, fonte,
                        kCentro, QStringLiteral("dd/mm/yyyy h:nn"));
    b.addSystemVariable(QStringLiteral("ppSystemVariable_Pagina"),
                        SystemVariable::Kind::PageSetDesc, Box{w - 50, 1.2, 50, 3.2}, fonte, kDir);
}

// A synthetic layout: frame, two-level headings in the page header, one line per month,
// and a summary of running sums over the whole report.
struct GrupoTitulo {
    const char* texto;
    // Both ends are included: 3 and 5 cover three columns.
    int primeira; // columns, counted from 0
    int ultima;
};

// topo is the height moldura returned; the headings go below it and this function sets the final
// header height. divisorias lists the columns followed by a vertical rule, totais those summed at
// the end. titulosDuplos gives a column a first heading line at the level of the group headings,
// so such a column must not lie under a group. All positions index colunas and are not checked.
void corpoSintetico(Report& r, double topo, const std::vector<Coluna>& colunas,
                    const std::vector<GrupoTitulo>& grupos, const std::vector<int>& divisorias,
                    const std::vector<int>& totais,
                    const std::vector<std::pair<int, const char*>>& titulosDuplos) {
    const double w = r.page.printableWidth();
    const std::vector<Box> x = distribuir(colunas, w, 0.8);
    const QFont titulo = TextElement::arial(7, true);
    const QFont detalhe = TextElement::arial(7);
    const QFont total = TextElement::arial(7, true);
    Band& h = r.pageHeader();

    // Upper headings, each underlined by a rule over its columns.
    const double y1 = topo + 0.6;
    for (const GrupoTitulo& g : grupos) {
        const double left = x[size_t(g.primeira)].left;
        const double right = x[size_t(g.ultima)].left + x[size_t(g.ultima)].width;
        // The name comes from the group's first column, so two groups must not start at the same
        // one.
        const QString nome =
            QStringLiteral("ppLbl_Grupo_") + QString::fromLatin1(colunas[size_t(g.primeira)].campo);
        h.addLabel(nome, Box{left, y1, right - left, 3.2}, QString::fromUtf8(g.texto), titulo,
                   kCentro);
        // The rule is 1 mm short at both ends. Neighbouring groups, 0.8 mm apart, thus show a
        // break of 2.8 mm between their rules instead of one continuous line.
        h.addHorizontalLine(nome + QStringLiteral("_Linha"), left + 1, y1 + 3.5, right - left - 2);
    }
    const double y2 = y1 + 4.2;
    for (const auto& [coluna, texto] : titulosDuplos)
        h.addLabel(QStringLiteral("ppLbl_Acima_") +
                       QString::fromLatin1(colunas[size_t(coluna)].campo),
                   Box{x[size_t(coluna)].left, y1, x[size_t(coluna)].width, 3.2},
                   QString::fromUtf8(texto), titulo, kCentro);
    for (size_t i = 0; i < colunas.size(); ++i) {
        const Coluna& c = colunas[i];
        // The first heading is aligned left like the month names below it; the others are centred.
        h.addLabel(nomeTitulo(c), Box{x[i].left, y2, x[i].width, 3.2}, QString::fromUtf8(c.titulo),
                   titulo, i == 0 ? kEsq : kCentro);
    }
    const double fimTitulos = y2 + 3.8;
    for (int d : divisorias) {
        // Half of the 0.8 mm gap given to distribuir, which puts the rule midway between two
        // columns. A different gap needs a different offset here and in the detail band.
        const double xd = x[size_t(d)].left + x[size_t(d)].width + 0.4;
        h.addVerticalLine(QStringLiteral("ppVLine_Titulo_%1").arg(d), xd, topo, fimTitulos - topo);
    }
    h.addHorizontalLine(QStringLiteral("ppLine_Titulos"), 0, fimTitulos, w);
    h.height = fimTitulos + 0.5;

    Band& d = r.detail();
    d.height = 3.8;
    for (size_t i = 0; i < colunas.size(); ++i) {
        const Coluna& c = colunas[i];
        d.addDBText(nomeCampo(c), QString::fromLatin1(c.campo),
                    Box{x[i].left, 0.3, x[i].width, 3.2}, detalhe, c.alinhamento,
                    c.formato ? *c.formato : QString());
    }
    for (int dv : divisorias) {
        // The same position as in the headings, and the line fills the whole band, so the rules of
        // successive rows join up.
        const double xd = x[size_t(dv)].left + x[size_t(dv)].width + 0.4;
        d.addVerticalLine(QStringLiteral("ppVLine_Detalhe_%1").arg(dv), xd, 0, d.height);
    }

    Band& s = r.summary();
    s.height = 5.6;
    s.addHorizontalLine(QStringLiteral("ppLine_Total"), 0, 0.2, w);
    s.addLabel(QStringLiteral("ppLbl_Total"), Box{x[0].left, 1.0, x[0].width, 3.4},
               QStringLiteral("TOTAL"), total, kEsq);
    // No group is passed to these sums, so they run over the whole report, unlike the subtotals of
    // corpoAnalitico. Ratio columns are for the caller to leave out.
    for (int t : totais) {
        const Coluna& c = colunas[size_t(t)];
        s.addDBCalc(QStringLiteral("ppDBCalc_") + QString::fromLatin1(c.campo),
                    QString::fromLatin1(c.campo),
                    Box{x[size_t(t)].left, 1.0, x[size_t(t)].width, 3.4}, total, kDir, kMoeda);
    }
    s.addHorizontalLine(QStringLiteral("ppLine_FimTotal"), 0, 5.0, w);
}

// Labels of the month footer of an analytic layout.
struct ValorMes {
    const char* rotulo;
    const char* campo;
    // Must not be null, unlike a column's format: the month footer dereferences it without a test.
    const QString* formato;
};

// An analytic layout: month group, kind group with headings and subtotals, and a
// zero-height document group that keeps a document together.
void corpoAnalitico(Report& r, const Fontes& f, const std::vector<Coluna>& colunas,
                    const char* grupoMes, const char* grupoTipo, const char* grupoDocumento,
                    const std::vector<ValorMes>& rodapeMes,
                    const std::vector<std::pair<int, const char*>>& subtotais) {
    const double w = r.page.printableWidth();
    const std::vector<Box> x = distribuir(colunas, w, 0.8);
    const double linhaDetalhe = f.detalhe / PointsPerMm * 1.35;

    // The groups are added from the outermost inwards: month, kind, document. The rows have to
    // arrive in that order too, or a month or kind would be broken into several groups.
    Group* mes = r.addGroup(QString::fromLatin1(grupoMes), QStringLiteral("MES"));
    mes->reprintOnSubsequentPage = true;
    Group* tipo = r.addGroup(QString::fromLatin1(grupoTipo), QStringLiteral("TIPO"));
    tipo->reprintOnSubsequentPage = true;
    Group* documento =
        r.addGroup(QString::fromLatin1(grupoDocumento), QStringLiteral("ID_NOTA_FISCAL"));
    documento->keepTogether = true;
    // This group prints nothing itself, so there is no header to repeat. Besides keeping a
    // document's lines together, it marks where the suppression of repeated values starts afresh.
    documento->reprintOnSubsequentPage = false;

    // Month header: the month's name between two rules.
    const QFont textoMes = TextElement::arial(f.grupo, true);
    const double hMes = f.grupo / PointsPerMm * 1.5;
    Band& mh = mes->header();
    mh.height = hMes + 2.4;
    mh.addHorizontalLine(QStringLiteral("ppLine_MesTopo"), 0, 0.6, w);
    mh.addDBText(QStringLiteral("ppDBT_MES_EXTENSO"), QStringLiteral("MES_EXTENSO"),
                 Box{0, 1.1, 60, hMes}, textoMes, kEsq);
    mh.addHorizontalLine(QStringLiteral("ppLine_MesBase"), 0, hMes + 1.6, w);

    // Kind header: the kind's text, a rule, the column headings, a rule.
    Band& th = tipo->header();
    const QFont textoTipo = TextElement::arial(f.tipo, true);
    const double hTipo = f.tipo / PointsPerMm * 1.5;
    th.addDBText(QStringLiteral("ppDBT_TIPO"), QStringLiteral("TIPO"), Box{0, 0.8, w / 2, hTipo},
                 textoTipo, kEsq);
    th.addHorizontalLine(QStringLiteral("ppLine_TipoTopo"), 0, hTipo + 1.2, w);
    const double yTitulos = hTipo + 1.6;
    const double hTitulo = f.cabecalho / PointsPerMm * 1.45;
    for (size_t i = 0; i < colunas.size(); ++i) {
        const Coluna& c = colunas[i];
        // This heading takes the kind text's size. With the default sizes both are 9 pt and
        // nothing changes; in the credit layout it stays at 9 while the other headings drop to 8.
        // The null test comes first because many columns have no explicit name.
        const bool maior = c.nomeTitulo && QByteArray(c.nomeTitulo) == "ppLbl_ValorICMS";
        th.addLabel(nomeTitulo(c), Box{x[i].left, yTitulos, x[i].width, hTitulo},
                    QString::fromUtf8(c.titulo), TextElement::arial(maior ? f.tipo : f.cabecalho),
                    c.alinhamento);
    }
    th.addHorizontalLine(QStringLiteral("ppLine_TipoBase"), 0, yTitulos + hTitulo + 0.3, w);
    // Worked out from the headings' position, so a larger heading size pushes the band's end down
    // with it.
    th.height = yTitulos + hTitulo + 0.9;

    // Detail: one line per row; document fields only on a document's first line.
    Band& d = r.detail();
    d.height = linhaDetalhe + 0.4;
    const QFont detalhe = TextElement::arial(f.detalhe);
    for (size_t i = 0; i < colunas.size(); ++i) {
        const Coluna& c = colunas[i];
        DBText* t = d.addDBText(nomeCampo(c), QString::fromLatin1(c.campo),
                                Box{x[i].left, 0.2, x[i].width, linhaDetalhe}, detalhe,
                                c.alinhamento, c.formato ? *c.formato : QString());
        if (c.umaVezPorDocumento) {
            // Tying the suppression to the document group lets the next document print its series
            // or issue date even when it equals the previous document's. Without the group, two
            // documents of the same day could look like one.
            t->suppressRepeatedValues = true;
            t->suppressionGroup = documento;
        }
    }

    // Kind footer: subtotals restarting with every kind.
    Band& tf = tipo->footer();
    const QFont total = TextElement::arial(f.total, true);
    const double hTotal = f.total / PointsPerMm * 1.5;
    tf.height = hTotal + 1.8;
    tf.addHorizontalLine(QStringLiteral("ppLine_TipoTotal"), 0, 0.4, w);
    for (const auto& [coluna, nome] : subtotais) {
        const Coluna& c = colunas[size_t(coluna)];
        // The box starts 6 mm further left and is 6 mm wider, so its right edge still lines up
        // with the column while a long sum has more room. Passing tipo makes the sum restart with
        // that group.
        tf.addDBCalc(QString::fromLatin1(nome), QString::fromLatin1(c.campo),
                     Box{x[size_t(coluna)].left - 6, 1.0, x[size_t(coluna)].width + 6, hTotal},
                     total, kDir, kMoeda, tipo);
    }

    // Month footer: the month's figures, carried on every row; the last row's are printed.
    Band& mf = mes->footer();
    mf.height = hTotal + 2.6;
    mf.addHorizontalLine(QStringLiteral("ppLine_MesTotal"), 0, 0.4, w);
    double xm = 0;
    mf.addLabel(QStringLiteral("ppLbl_TotalMes"), Box{xm, 1.2, 18, hTotal},
                QStringLiteral("Total Mês"), total, kEsq);
    mf.addDBText(QStringLiteral("ppDBT_TotalMes_MES_EXTENSO"), QStringLiteral("MES_EXTENSO"),
                 Box{xm + 18, 1.2, 30, hTotal}, total, kEsq);
    // Each label and value pair takes 26 + 1 + 34 = 61 mm and the next starts 68 mm on. Three
    // pairs end at 60 + 136 + 61 = 257 mm, within the 266.7 mm of Letter landscape; a fourth would
    // run past the margin.
    xm = 60;
    for (const ValorMes& v : rodapeMes) {
        const QString campo = QString::fromLatin1(v.campo);
        mf.addLabel(QStringLiteral("ppLbl_Mes_") + campo, Box{xm, 1.2, 26, hTotal},
                    QString::fromUtf8(v.rotulo), total, kDir);
        mf.addDBText(QStringLiteral("ppDBT_Mes_") + campo, campo, Box{xm + 27, 1.2, 34, hTotal},
                     total, kDir, *v.formato);
        xm += 68;
    }
}

// The names go by position: logo, company, year, month, user. moldura and rodape create elements
// under them, and the header fill finds them again through the table entry.
const ElementosCabecalho kSintetico{"ppImage1", "ppLbEmpresa", "ppLbl_AnoCalendario", "ppLbl_Mes",
                                    "ppLbl_NomeUsuario"};
// Four of these names say "Sintetico", yet the set belongs to the analytic own-consumption layout.
const ElementosCabecalho kAnalitico{"ppImg_Empresa", "ppLbl_SinteticoEmpresa",
                                    "ppLbl_SinteticoAnoCalendario", "ppLbl_SinteticoMes",
                                    "ppLbl_SinteticoNomeUsuario"};
const ElementosCabecalho kSinteticoCredito{
    "ppImg_SinteticoEstornoEmpresa", "ppLbl_SinteticoEstornoEmpresa",
    "ppLbl_SinteticoEstornoAnoCalendario", "ppLbl_SinteticoEstornoMes",
    "ppLbl_SinteticoEstornoNomeUsuario"};
const ElementosCabecalho kAnaliticoCredito{
    "ppImg_AnaliticoEstornoEmpresa", "ppLbl_AnaliticoEstornoEmpresa",
    "ppLbl_AnaliticoEstornoAnoCalendario", "ppLbl_AnaliticoEstornoMes",
    "ppLbl_AnaliticoEstornoNomeUsuario"};

std::unique_ptr<Report> novo(const char* nome, const char* pipeline, PageSetup::Paper papel,
                             QPageLayout::Orientation orientacao, double margemInferior,
                             bool fechaConsulta) {
    auto r = std::make_unique<Report>(QString::fromLatin1(nome));
    r->page.paper = papel;
    r->page.orientation = orientacao;
    // The bottom margin alone varies: the synthetic layouts pass 12.192 mm, the analytic ones
    // 6.35.
    r->page.setMargins(6.35, 6.35, 6.35, margemInferior);
    r->pipeline().name = QString::fromLatin1(pipeline);
    // The synthetic layouts pass false here and the analytic ones true.
    r->pipeline().autoCloseSource = fechaConsulta;
    r->allowPrintToFile = true;
    r->documentName = QStringLiteral("Report");
    r->defaultFileName = QStringLiteral("Report.pdf");
    return r;
}

// The document columns both analytic layouts share, in their order. The widths give every
// heading its room at the larger heading size (9 pt): "Documento" clear of the left edge,
// "Alíq ICMS" clear of "Base ICMS".
std::vector<Coluna> colunasAnaliticas(bool credito) {
    // Order matters, because the subtotals refer to columns by position. The description has width
    // 0 and takes the rest: on Letter landscape 266.7 - 188 - 13 x 0.8 = 68.3 mm, or 44.5 mm once
    // the credit column and its gap are added.
    std::vector<Coluna> c{
        {"Documento", "DOCUMENTO", nullptr, kDir, 18, true},
        {"Espécie", "ESPECIE", nullptr, kEsq, 11, true},
        {"Série", "SERIE", nullptr, kDir, 8, true},
        {"Emissão", "DATA_EMISSAO", nullptr, kDir, 16, true},
        {"Categoria", "CATEGORIA", nullptr, kDir, 14, true},
        {"Produto", "CODIGO_PRODUTO", nullptr, kDir, 14, false, "ppLbl_CodigoProduto",
         "ppDBT_CODIGO_PRODUTO", true},
        {"Descrição", "DESCRICAO_PRODUTO", nullptr, kEsq, 0, false, "ppLbl_DescricaoProduto",
         "ppDBT_DESCRICAO_PRODUTO", true},
        {"Valor Contábil", "VALOR_CONTABIL", &kMoeda, kDir, 22},
        {"CST", "CST_ICMS", nullptr, kDir, 7, false, "ppLbl_CST", "ppDBT_CST_ICMS", true},
        {"CFOP", "CFOP", nullptr, kDir, 9},
        {"Base ICMS", "BASE_CALCULO_ICMS", &kMoeda, kDir, 21, false, "ppLbl_BaseICMS",
         "ppDBT_BASE_CALCULO_ICMS", true},
        {"Alíq ICMS", "ALIQUOTA_ICMS", &kPercent2, kDir, 16, false, "ppLbl_AliqICMS",
         "ppDBT_ALIQUOTA_ICMS", true},
        {"Redução", "ALIQUOTA_REDUCAO_ICMS", &kPercent3, kDir, 14, false, "ppLbl_Reducao",
         "ppDBT_ALIQUOTA_REDUCAO_ICMS", true},
        {"Valor ICMS", "VALOR_ICMS", &kMoeda, kDir, 18, false, "ppLbl_ValorICMS",
         "ppDBT_VALOR_ICMS", true},
    };
    // Appended last, so positions 0 to 13 mean the same in both analytic layouts and this column
    // is 14.
    if (credito)
        c.push_back({"ICMS a Estornar", "VALOR_ICMS_ESTORNAR", &kMoeda, kDir, 23, false,
                     "ppLbl_ICMSEstornar", "ppDBT_VALOR_ICMS_ESTORNAR", true});
    return c;
}

} // namespace

std::unique_ptr<Report> criarRB_RelatorioSintetico() {
    auto r = novo("RB_RelatorioSintetico", "ppDBPpl_Sintetico", PageSetup::Paper::A4,
                  QPageLayout::Portrait, 12.192, false);
    const Fontes f;
    // The returned height goes to corpoSintetico, which places its headings below the frame and
    // then sets the height of the page header.
    const double topo = moldura(
        *r, kSintetico, QStringLiteral(" Relatório Sintético de Estornos Consumo Próprio"), f);
    const std::vector<Coluna> colunas{
        {"Mês", "MES_EXTENSO", nullptr, kEsq, 22},
        {"Consumo Próprio", "CONSUMO_PROPRIO", &kMoeda, kDir, 0},
        {"Total Faturamento", "FATURAMENTO", &kMoeda, kDir, 0},
        {"Escriturado", "ESCRITURADO", &kMoeda, kDir, 0},
        {"Devolução", "DEVOLUCAO", &kMoeda, kDir, 0},
        {"Crédito", "CREDITO", &kMoeda, kDir, 0},
        {"Fator", "FATOR", &kPercent3, kDir, 19},
        {"ICMS a Estornar", "ICMS_ESTORNAR", &kMoeda, kDir, 0},
    };
    // Positions count from 0: rules follow the month, the billing pair, the credit and the factor.
    // Column 6, the factor, is missing from the totals because percentages of separate months
    // cannot be summed.
    corpoSintetico(*r, topo, colunas, {{"Faturamento", 1, 2}, {"ICMS - INSUMOS", 3, 5}},
                   {0, 2, 5, 6}, {1, 2, 3, 4, 5, 7}, {});
    rodape(*r, kSintetico, f);
    return r;
}

std::unique_ptr<Report> criarRB_RelatorioAnaliticos() {
    auto r = novo("RB_RelatorioAnaliticos", "ppDBPpl_Analitico", PageSetup::Paper::Letter,
                  QPageLayout::Landscape, 6.35, true);
    const Fontes f;
    // corpoAnalitico leaves the page header's height alone, so it is set here, 1 mm below the
    // frame.
    r->pageHeader().height =
        moldura(*r, kAnalitico, QStringLiteral(" Relatório Analítico de Estornos Consumo Próprio"),
                f) +
        1;
    // The group names are passed in because the layouts differ in them. Subtotals 7, 10 and 13 are
    // the book value, the ICMS base and the ICMS value in colunasAnaliticas.
    corpoAnalitico(*r, f, colunasAnaliticas(false), "ppGroup_MesExtenso", "ppGroupTipo",
                   "ppGroupID_NOTA_FISCAL",
                   {{"Crédito", "CREDITO", &kMoeda},
                    {"Fator", "FATOR", &kPercent3},
                    {"ICMS Estornar", "ICMS_ESTORNAR", &kMoeda}},
                   {{7, "ppDBCalc_VALOR_CONTABIL"},
                    {10, "ppDBCalc_BASE_CALCULO_ICMS"},
                    {13, "ppDBCalc_VALOR_ICMS"}});
    rodape(*r, kAnalitico, f);
    return r;
}

std::unique_ptr<Report> criarRB_RelatorioSinteticoEstornoCredito() {
    auto r = novo("RB_RelatorioSinteticoEstornoCredito", "ppDBP_SinteticoEstornoCredito",
                  PageSetup::Paper::A4, QPageLayout::Landscape, 12.192, false);
    const Fontes f;
    const double topo = moldura(
        *r, kSinteticoCredito,
        QStringLiteral("Estornos de Créditos Proporcional as Saídas Beneficiadas Sintético"), f);
    // Two columns share the title "Média"; their elements stay distinct because the names derive
    // from the field.
    const std::vector<Coluna> colunas{
        {"Mês", "MES_EXTENSO", nullptr, kEsq, 22},
        {"Saídas Beneficiadas", "SAIDA_BENEFICIADAS", &kMoeda, kDir, 0},
        {"Média", "MEDIA_SAIDAS", &kMoeda, kDir, 0},
        {"Saídas sem Retorno", "SAIDA_SEM_RETORNO", &kMoeda, kDir, 0},
        {"Média", "MEDIA_SEM_RETORNO", &kMoeda, kDir, 0},
        {"Escriturado", "ESCRITURADO", &kMoeda, kDir, 0},
        {"Devolução", "DEVOLUCAO", &kMoeda, kDir, 0},
        {"Crédito", "CREDITO", &kMoeda, kDir, 0},
        {"Fator", "FATOR", &kPercent2, kDir, 17},
        {"Estorno", "ESTORNO", &kMoeda, kDir, 0},
        {"Apropriado", "CREDITO_APROPRIADO", &kMoeda, kDir, 0},
    };
    // Column 10 lies outside both groups, so its upper line is free for "Crédito", read together
    // with "Apropriado" below. The totals leave out column 8, the factor.
    corpoSintetico(*r, topo, colunas, {{"FATURAMENTO", 1, 4}, {"ICMS - INSUMOS", 5, 7}}, {0, 4, 7},
                   {1, 2, 3, 4, 5, 6, 7, 9, 10}, {{10, "Crédito"}});
    rodape(*r, kSinteticoCredito, f);
    return r;
}

std::unique_ptr<Report> criarRB_RelatorioAnaliticosEstornoCredito() {
    auto r = novo("RB_RelatorioAnaliticosEstornoCredito", "ppDBP_AnaliticoEstornoCredito",
                  PageSetup::Paper::Letter, QPageLayout::Landscape, 6.35, true);
    // Most sizes go below the defaults, as this layout fits one column more on the same paper. The
    // kind text and the totals keep theirs.
    Fontes f;
    f.titulo = 13;
    f.parametros = 7;
    f.codigo = 9;
    f.grupo = 8;
    f.tipo = 9;
    f.cabecalho = 8;
    f.detalhe = 7;
    f.total = 8;
    r->pageHeader().height =
        moldura(
            *r, kAnaliticoCredito,
            QStringLiteral("Estornos de Créditos Proporcional as Saídas Beneficiadas Analítico"),
            f) +
        1;
    // The last three subtotal names, without the "pp" used in the own-consumption layout, are
    // those ppGroupHeaderBand5BeforePrint looks up. ppGroup2 is the kind group.
    corpoAnalitico(*r, f, colunasAnaliticas(true), "ppGroup1", "ppGroup2", "ppGroup3",
                   {{"Crédito", "CREDITO_APROPRIADO", &kMoeda},
                    {"Fator", "FATOR", &kPercent2},
                    {"ICMS Estornar", "ICMS_ESTORNAR", &kMoeda}},
                   {{7, "DBCalc_VALOR_CONTABIL"},
                    {10, "DBCalc_BASE_CALCULO_ICMS"},
                    {13, "DBCalc_VALOR_ICMS"},
                    {14, "DBCalc_VALOR_ICMS_ESTORNAR"}});
    rodape(*r, kAnaliticoCredito, f);
    // The unique_ptr is moved out to the caller, so the hook keeps the plain address, which stays
    // the same. The hook is stored inside the report and does not outlive it.
    Report* raw = r.get();
    // Must follow corpoAnalitico, which creates the group.
    r->group(QStringLiteral("ppGroup2"))->header().beforePrint = [raw] {
        ppGroupHeaderBand5BeforePrint(*raw);
    };
    return r;
}

namespace {

// The four reports, by form, then kind.
const Relatorio kRelatorios[] = {
    {Forma::Analitico, Tipo::ConsumoProprio, "Qr_RelatorioAnalitico", "MES",
     criarRB_RelatorioAnaliticos, kAnalitico},
    {Forma::Analitico, Tipo::EstornoCredito, "Qr_RelatorioAnaliticoEstornoCredito", "APURACAO_MES",
     criarRB_RelatorioAnaliticosEstornoCredito, kAnaliticoCredito},
    {Forma::Sintetico, Tipo::ConsumoProprio, "Qr_RelatorioSintetico", nullptr,
     criarRB_RelatorioSintetico, kSintetico},
    {Forma::Sintetico, Tipo::EstornoCredito, "Qr_RelatorioSinteticoEstornoCredito", nullptr,
     criarRB_RelatorioSinteticoEstornoCredito, kSinteticoCredito},
};

} // namespace

// Two kinds per form: form 1 with kind 0 gives 1 x 2 + 0 = 2, the third entry. The table's order
// and the enumerators' values therefore have to change together.
const Relatorio& relatorio(Forma forma, Tipo tipo) {
    return kRelatorios[int(forma) * 2 + int(tipo)];
}

// Position 0 picks the first choice of a list and any other value the second, -1 included.
const Relatorio& escolherRelatorio(int posicaoOpcoes, int posicaoTipo) {
    return relatorio(posicaoOpcoes == 0 ? Forma::Analitico : Forma::Sintetico,
                     posicaoTipo == 0 ? Tipo::ConsumoProprio : Tipo::EstornoCredito);
}

// The extent is part of the type, so a fifth entry in the table does not compile until the 4 is
// changed here and in the declaration.
std::span<const Relatorio, 4> relatorios() {
    return kRelatorios;
}

// Returns the name of a query parameter and the values to run it with in turn. Month "03" gives
// MES with "03" alone; "00" for the analytic credit report gives APURACAO_MES with "01" to "12".
// The synthetic reports have no such parameter and read the whole year at once, as MES "00".
Leitura leituraPorPartes(const Relatorio& relatorio, const QString& mes) {
    const QString todos = QStringLiteral("00");
    if (!relatorio.parametroDoMes || mes != todos)
        return {QStringLiteral("MES"), {mes}};
    QStringList meses;
    for (int m = 1; m <= 12; ++m)
        meses << QStringLiteral("%1").arg(m, 2, 10, QLatin1Char('0'));
    return {QString::fromLatin1(relatorio.parametroDoMes), meses};
}

Cabecalho lerCabecalho(const Relatorio& relatorio, Report& layout, const QString& textoEmpresa,
                       const QString& textoAno, const QString& textoMes) {
    Image* logo = layout.element<Image>(QString::fromLatin1(relatorio.cabecalho.logo));
    // The tag turns to 1 before the request, so a missing logo is asked for once per layout. While
    // the image is hidden nothing is requested and the tag stays 0.
    if (logo->visible && logo->tag == 0) {
        logo->tag = 1;
        // LogotipoEmpresa never fails: no logo leaves the box blank.
        if (auto imagem = LogotipoEmpresa())
            logo->picture = *imagem;
    }
    return {textoEmpresa, textoAno, textoMes, UsuarioBanco()};
}

void preencherCabecalho(const Relatorio& relatorio, Report& layout, const QString& textoEmpresa,
                        const QString& textoAno, const QString& textoMes) {
    // The texts are read first and written after, so this overload needs the connection to be
    // free.
    preencherCabecalho(relatorio, layout,
                       lerCabecalho(relatorio, layout, textoEmpresa, textoAno, textoMes));
}

void preencherCabecalho(const Relatorio& relatorio, Report& layout, const Cabecalho& cabecalho) {
    const ElementosCabecalho& nomes = relatorio.cabecalho;
    layout.element<Label>(QString::fromLatin1(nomes.empresa))->caption = cabecalho.empresa;
    layout.element<Label>(QString::fromLatin1(nomes.ano))->caption = cabecalho.ano;
    layout.element<Label>(QString::fromLatin1(nomes.mes))->caption = cabecalho.mes;
    layout.element<Label>(QString::fromLatin1(nomes.usuario))->caption = cabecalho.usuario;

    // Text that is not a number is kept as it stands; otherwise the parameter is an integer while
    // the label still shows the original text.
    bool anoNumerico = false;
    const int ano = cabecalho.ano.trimmed().toInt(&anoNumerico);
    // Replaces the whole parameter set. The kind and form texts are taken by enumerator value, so
    // both item lists must keep the enumerators' order.
    layout.parameters = {
        {QStringLiteral("Empresa"), cabecalho.empresa},
        {QStringLiteral("Ano"), anoNumerico ? QVariant(ano) : QVariant(cabecalho.ano)},
        {QStringLiteral("Mês"), cabecalho.mes.trimmed()},
        {QStringLiteral("Tipo"), itensTipo().value(int(relatorio.tipo))},
        {QStringLiteral("Forma"), itensOpcoes().value(int(relatorio.forma))},
        {QStringLiteral("Usuário"), cabecalho.usuario},
    };
}

// Runs before each kind header of the analytic credit layout. With ORDER_TIPO 1 the product and
// ICMS columns show; with 2 their headings, values and subtotals disappear, leaving the document
// columns, the book value and the CFOP.
void ppGroupHeaderBand5BeforePrint(Report& layout) {
    // A null kind reads as 0.
    const bool visivel = layout.pipeline().asFloat(QStringLiteral("ORDER_TIPO")) <= 1;
    // Heading, value and, where there is one, subtotal of a column belong here together; leaving
    // one out would print it without the others.
    static const char* const elementos[] = {
        "ppLbl_DescricaoProduto",
        "ppLbl_CodigoProduto",
        "ppDBT_CODIGO_PRODUTO",
        "ppDBT_DESCRICAO_PRODUTO",
        "ppLbl_CST",
        "ppDBT_CST_ICMS",
        "ppLbl_BaseICMS",
        "ppDBT_BASE_CALCULO_ICMS",
        "ppLbl_AliqICMS",
        "ppDBT_ALIQUOTA_ICMS",
        "ppLbl_Reducao",
        "ppDBT_ALIQUOTA_REDUCAO_ICMS",
        "ppLbl_ValorICMS",
        "ppDBT_VALOR_ICMS",
        "ppLbl_ICMSEstornar",
        "ppDBT_VALOR_ICMS_ESTORNAR",
        "DBCalc_BASE_CALCULO_ICMS",
        "DBCalc_VALOR_ICMS",
        "DBCalc_VALOR_ICMS_ESTORNAR",
    };
    // Visibility is written in both directions, so the columns hidden for one kind come back when
    // the next month starts with a kind up to 1. The base type serves because the list mixes
    // labels, field texts and sums.
    for (const char* nome : elementos)
        layout.element<plat::report::Element>(QString::fromLatin1(nome))->visible = visivel;
}

} // namespace Estorno
