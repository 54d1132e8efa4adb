/*
 * Builds printed report layouts band by band, with positions in millimetres and type sizes in
 * points. novo comes first, because the other builders read the printable width of the page it
 * sets up. moldura then fills the top of the page header and returns the height at which more can
 * follow: corpoSintetico takes that as topo and finishes the header, while corpoAnalitico leaves
 * the page header alone and works in group bands. Both bodies place their columns with distribuir,
 * so a column's heading, field and sum end at the same right edge. rodape depends only on the
 * page.
 */
#include "reports/estorno/PecasLayout.h"

#include "platform/report/TextMetrics.h"

#include <algorithm>

using namespace plat::report;

namespace Estorno::Pecas {

// The header declares these extern, which gives the constants external linkage for the layouts to
// use. Coluna and ValorMes hold pointers to them rather than copies, and the text is read when a
// body is built. The part after the semicolon is the pattern for negative values.
const QString kMoeda = QStringLiteral("#,0.00;-#,0.00");
const QString kPercent3 = QStringLiteral("#,0.000%;-#,0.000%");
const QString kPercent2 = QStringLiteral("#,0.00%;-#,0.00%");
const QString kData = QStringLiteral("dd/mm/yyyy");

namespace {

const QColor kCinza(215, 215, 215);
constexpr Qt::Alignment kCentro = Qt::AlignHCenter | Qt::AlignVCenter;

// Left edges of the columns laid across the printable width; a fixed column is widened to
// its widest value in the lines' font, and the column of width 0 takes the space that is
// left.
std::vector<Box> distribuir(const std::vector<Coluna>& colunas, double largura, double folga,
                            const QFont& linhas) {
    // Two passes: the first settles the fixed widths and adds them to the gaps, the second places
    // the boxes once the leftover is known. Only left and width are meaningful in the result;
    // callers supply their own top and height. For example, the analytic columns at their stated
    // widths take 188 mm plus 13 gaps of 0.8, or 198.4; on 266.7 mm of landscape Letter that
    // leaves 68.3 for the description.
    std::vector<double> larguras;
    double fixo = folga * double(colunas.size() - 1);
    int flexiveis = 0;
    for (const Coluna& c : colunas) {
        double w = c.largura;
        // A column of width 0 is not measured even if it has a widest text, so it stays flexible.
        // What a fixed column gains here is taken from the flexible one, as the total width does
        // not change.
        if (w > 0 && c.maisLargo)
            w = std::max(w, layoutTextWidth(linhas, QString::fromUtf8(c.maisLargo)) / PointsPerMm);
        larguras.push_back(w);
        fixo += w;
        flexiveis += w == 0;
    }
    // Several flexible columns would share the leftover equally. With none, the leftover stays
    // blank at the right.
    const double sobra = flexiveis ? (largura - fixo) / flexiveis : 0;
    std::vector<Box> boxes;
    double x = 0;
    for (const double l : larguras) {
        // The exact comparison with 0 works because a flexible width was stored unchanged in the
        // first pass.
        const double w = l == 0 ? sobra : l;
        boxes.push_back(Box{x, 0, w, 0});
        x += w + folga;
    }
    return boxes;
}

// Names are derived from the field, so two columns of one body that print the same field need a
// nomeTitulo to keep their headings apart.
QString nomeTitulo(const Coluna& c) {
    return c.nomeTitulo ? QString::fromLatin1(c.nomeTitulo)
                        : QStringLiteral("ppLbl_Titulo_") + QString::fromLatin1(c.campo);
}

QString nomeCampo(const Coluna& c) {
    return QStringLiteral("ppDBT_") + QString::fromLatin1(c.campo);
}

} // namespace

// Returns a report with page, pipeline and output names set but without elements; the caller owns
// it. Paper, orientation and margins must be in place before moldura, rodape or a body runs, since
// those compute positions from the printable width once and do not follow later changes.
std::unique_ptr<Report> novo(const char* nome, const char* pipeline, const Folha& folha) {
    auto r = std::make_unique<Report>(QString::fromLatin1(nome));
    r->page.paper = folha.papel;
    r->page.orientation = folha.orientacao;
    r->page.setMargins(6.35, 6.35, 6.35, folha.margemInferior);
    r->pipeline().name = QString::fromLatin1(pipeline);
    r->pipeline().autoCloseSource = folha.fechaConsulta;
    r->allowPrintToFile = true;
    r->documentName = QStringLiteral("Report");
    r->defaultFileName = QStringLiteral("Report.pdf");
    return r;
}

// Works downwards from fixed positions for logo and title, then by text height for the parameter
// rows. It does not set the band's height: corpoSintetico does that after adding its headings, and
// with corpoAnalitico it is left to the caller, who has the returned value for it.
double moldura(Report& r, const ElementosCabecalho& nomes, const QString& titulo, const Fontes& f) {
    Band& h = r.pageHeader();
    const double w = r.page.printableWidth();
    Image* logo = h.addImage(QString::fromLatin1(nomes.logo), Box{0, 0, 40.7, 16.1});
    logo->tag = 0;
    // Starts 4.3 mm clear of the logo's right edge and runs to the right margin, where the text is
    // aligned. The rule below lies 1.1 mm under the logo's bottom edge.
    h.addLabel(QStringLiteral("ppLbl_Titulo"), Box{45, 5, w - 45, 8}, titulo,
               TextElement::arial(f.titulo, true), kDir);
    h.addHorizontalLine(QStringLiteral("ppLine_Titulo"), 0, 17.2, w);

    const QFont italico = TextElement::arial(f.parametros, false, true);
    // Points divided by PointsPerMm give millimetres: 8 pt is about 2.82 mm, and a row about 4.09
    // mm.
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
    // The month has to stay the last row, because the grey box below takes its height from the
    // last one. Captions are read as UTF-8 for their accents, element names as Latin-1. The value
    // labels get a placeholder text here and are later found by the names in nomes.
    double y = 18.4;
    for (const Par& p : pares) {
        h.addLabel(QString::fromLatin1(p.nomeRotulo), Box{0, y, 24, linha},
                   QString::fromUtf8(p.rotulo), italico, kDir);
        // Ends at w - 35, which is 11 mm short of the grey box at w - 24, so a long company name
        // does not run into the report code.
        h.addLabel(QString::fromLatin1(p.nomeValor), Box{25, y, w - 60, linha},
                   QString::fromLatin1(p.textoProjeto), italico, kEsq);
        y += linha;
    }
    // The report code sits on a grey box at the right margin, level with the month row.
    const double yMes = y - linha;
    // Reaches 0.8 mm above and below the month row. The 1.6 mm added to y afterwards therefore
    // leaves 0.8 mm between the box and the closing rule.
    h.addShape(QStringLiteral("ppShape_Codigo"), Box{w - 24, yMes - 0.8, 24, linha + 1.6}, kCinza);
    h.addLabel(QStringLiteral("ppLbl_Codigo"), Box{w - 24, yMes - 0.8, 24, linha + 1.6},
               QStringLiteral("FIS007"), TextElement::arial(f.codigo, true), kCentro);
    y += 1.6;
    h.addHorizontalLine(QStringLiteral("ppLine_Parametros"), 0, y, w);
    // At 8 pt the three rows end near 30.7 mm, the rule lies near 32.3 and the result is about
    // 32.9.
    return y + 0.6;
}

// The user starts at the left margin, the date is centred on the page and the page text ends at
// the right margin, whatever the paper. The row runs from 1.2 to 4.4 mm and so fits the band's 5
// mm.
void rodape(Report& r, const ElementosCabecalho& nomes, const Fontes& f) {
    Band& b = r.pageFooter();
    const double w = r.page.printableWidth();
    const QFont fonte = TextElement::arial(f.rodape);
    b.height = 5;
    b.addHorizontalLine(QStringLiteral("ppLine_Rodape"), 0, 0.3, w);
    b.addLabel(QStringLiteral("ppLbl_RotuloUsuario"), Box{0, 1.2, 12, 3.2},
               QStringLiteral("Usuário:"), fonte, kEsq);
    b.addLabel(QString::fromLatin1(nomes.usuario), Box{12.5, 1.2, 70, 3.2},
               QStringLiteral("NomeUsuario"), fonte, kEsq);
    b.addSystemVariable(QStringLiteral("ppSystemVariable_DataHora"),
                        SystemVariable::Kind::PrintDateTime, Box{w / 2 - 25, 1.2, 50, 3.2}, fonte,
                        kCentro, QStringLiteral("dd/mm/yyyy h:nn"));
    b.addSystemVariable(QStringLiteral("ppSystemVariable_Pagina"),
                        SystemVariable::Kind::PageSetDesc, Box{w - 50, 1.2, 50, 3.2}, fonte, kDir);
}

// Call after moldura, with its result as topo. The numbers in grupos, divisorias and totais and
// the first of each pair in titulosDuplos are positions in colunas, counted from 0 and used
// without a range check. The first column is special: its heading is left-aligned and its place in
// the summary holds the word TOTAL.
void corpoSintetico(Report& r, double topo, const std::vector<Coluna>& colunas,
                    const std::vector<GrupoTitulo>& grupos, const std::vector<int>& divisorias,
                    const std::vector<int>& totais,
                    const std::vector<std::pair<int, const char*>>& titulosDuplos) {
    const double w = r.page.printableWidth();
    const QFont titulo = TextElement::arial(7, true);
    const QFont detalhe = TextElement::arial(7);
    const std::vector<Box> x = distribuir(colunas, w, 0.8, detalhe);
    const QFont total = TextElement::arial(7, true);
    Band& h = r.pageHeader();

    // Upper headings, each underlined by a rule over its columns.
    const double y1 = topo + 0.6;
    for (const GrupoTitulo& g : grupos) {
        // The heading spans from the first column's left edge to the last one's right edge, gaps
        // included.
        const double left = x[size_t(g.primeira)].left;
        const double right = x[size_t(g.ultima)].left + x[size_t(g.ultima)].width;
        const QString nome =
            QStringLiteral("ppLbl_Grupo_") + QString::fromLatin1(colunas[size_t(g.primeira)].campo);
        h.addLabel(nome, Box{left, y1, right - left, 3.2}, QString::fromUtf8(g.texto), titulo,
                   kCentro);
        // Cut by 1 mm at each end, so the rules of two neighbouring groups stay 2.8 mm apart: 1 +
        // 0.8 + 1.
        h.addHorizontalLine(nome + QStringLiteral("_Linha"), left + 1, y1 + 3.5, right - left - 2);
    }
    const double y2 = y1 + 4.2;
    // These share the row at y1 with the group headings, so a column listed here should not also
    // lie under a group, or the two texts would overlap.
    for (const auto& [coluna, texto] : titulosDuplos)
        h.addLabel(QStringLiteral("ppLbl_Acima_") +
                       QString::fromLatin1(colunas[size_t(coluna)].campo),
                   Box{x[size_t(coluna)].left, y1, x[size_t(coluna)].width, 3.2},
                   QString::fromUtf8(texto), titulo, kCentro);
    for (size_t i = 0; i < colunas.size(); ++i) {
        const Coluna& c = colunas[i];
        // Headings ignore the column's own alignment, which applies to the values in the detail
        // band.
        h.addLabel(nomeTitulo(c), Box{x[i].left, y2, x[i].width, 3.2}, QString::fromUtf8(c.titulo),
                   titulo, i == 0 ? kEsq : kCentro);
    }
    const double fimTitulos = y2 + 3.8;
    for (int d : divisorias) {
        // 0.4 is half of the 0.8 gap given to distribuir, which puts the rule midway between two
        // columns. The detail rules below use the same sum; change all three together.
        const double xd = x[size_t(d)].left + x[size_t(d)].width + 0.4;
        h.addVerticalLine(QStringLiteral("ppVLine_Titulo_%1").arg(d), xd, topo, fimTitulos - topo);
    }
    h.addHorizontalLine(QStringLiteral("ppLine_Titulos"), 0, fimTitulos, w);
    // The final height of the page header, frame included: topo + 9.1 mm.
    h.height = fimTitulos + 0.5;

    Band& d = r.detail();
    d.height = 3.8;
    for (size_t i = 0; i < colunas.size(); ++i) {
        const Coluna& c = colunas[i];
        // A null format becomes an empty string, which stands for the field's default text.
        d.addDBText(nomeCampo(c), QString::fromLatin1(c.campo),
                    Box{x[i].left, 0.3, x[i].width, 3.2}, detalhe, c.alinhamento,
                    c.formato ? *c.formato : QString());
    }
    for (int dv : divisorias) {
        const double xd = x[size_t(dv)].left + x[size_t(dv)].width + 0.4;
        // Runs the full height of the band, so the rules of successive rows join into one line.
        d.addVerticalLine(QStringLiteral("ppVLine_Detalhe_%1").arg(dv), xd, 0, d.height);
    }

    Band& s = r.summary();
    s.height = 5.6;
    s.addHorizontalLine(QStringLiteral("ppLine_Total"), 0, 0.2, w);
    s.addLabel(QStringLiteral("ppLbl_Total"), Box{x[0].left, 1.0, x[0].width, 3.4},
               QStringLiteral("TOTAL"), total, kEsq);
    // Each sum uses the money format whatever the column's own, so totais should list amounts
    // only, and not column 0, where TOTAL stands. No group is passed, unlike in corpoAnalitico, so
    // the sums are not tied to one.
    for (int t : totais) {
        const Coluna& c = colunas[size_t(t)];
        s.addDBCalc(QStringLiteral("ppDBCalc_") + QString::fromLatin1(c.campo),
                    QString::fromLatin1(c.campo),
                    Box{x[size_t(t)].left, 1.0, x[size_t(t)].width, 3.4}, total, kDir, kMoeda);
    }
    s.addHorizontalLine(QStringLiteral("ppLine_FimTotal"), 0, 5.0, w);
}

// The groups are created first because fields and sums refer to them. The result holds plain
// pointers to elements added to r, for use while r exists: headings first, then fields, then
// subtotals. Nothing is hidden here; the caller decides that.
std::vector<Element*> corpoAnalitico(Report& r, const Fontes& f, const std::vector<Coluna>& colunas,
                                     const GruposAnaliticos& grupos,
                                     const std::vector<ValorMes>& rodapeMes,
                                     const std::vector<Subtotal>& subtotais) {
    std::vector<Element*> ocultaveis;
    const double w = r.page.printableWidth();
    const QFont detalhe = TextElement::arial(f.detalhe);
    const std::vector<Box> x = distribuir(colunas, w, 0.8, detalhe);
    const double linhaDetalhe = f.detalhe / PointsPerMm * 1.35;

    // The groups are added from the outermost to the innermost: month, kind, document. The rows
    // need to arrive in that nesting for each month and kind to appear once with complete totals.
    Group* mes = r.addGroup(QString::fromLatin1(grupos.mes), QStringLiteral("MES"));
    mes->reprintOnSubsequentPage = true;
    Group* tipo = r.addGroup(QString::fromLatin1(grupos.tipo), QStringLiteral("TIPO"));
    tipo->reprintOnSubsequentPage = true;
    Group* documento =
        r.addGroup(QString::fromLatin1(grupos.documento), QStringLiteral("ID_NOTA_FISCAL"));
    // This group gets no bands here. It keeps a document's lines together and marks where the
    // suppression of repeated values starts anew.
    documento->keepTogether = true;
    documento->reprintOnSubsequentPage = false;

    // Month header: the month's name between two rules.
    const QFont textoMes = TextElement::arial(f.grupo, true);
    // At 9 pt the text is about 4.76 mm high, the lower rule lies at 6.36 and the band ends at
    // 7.16. The other bands are stacked the same way, so a new type size moves their rules and
    // heights along.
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
        // Unlike in corpoSintetico, a heading follows its column's alignment. With the default
        // Fontes both sizes are 9 pt, so tituloMaior shows only where a layout sets tipo and
        // cabecalho apart.
        Label* titulo =
            th.addLabel(nomeTitulo(c), Box{x[i].left, yTitulos, x[i].width, hTitulo},
                        QString::fromUtf8(c.titulo),
                        TextElement::arial(c.tituloMaior ? f.tipo : f.cabecalho), c.alinhamento);
        if (c.ocultaNoFaturamento)
            ocultaveis.push_back(titulo);
    }
    th.addHorizontalLine(QStringLiteral("ppLine_TipoBase"), 0, yTitulos + hTitulo + 0.3, w);
    th.height = yTitulos + hTitulo + 0.9;

    // Detail: one line per row; document fields only on a document's first line.
    Band& d = r.detail();
    d.height = linhaDetalhe + 0.4;
    for (size_t i = 0; i < colunas.size(); ++i) {
        const Coluna& c = colunas[i];
        DBText* t = d.addDBText(nomeCampo(c), QString::fromLatin1(c.campo),
                                Box{x[i].left, 0.2, x[i].width, linhaDetalhe}, detalhe,
                                c.alinhamento, c.formato ? *c.formato : QString());
        // Tying the suppression to the document group matters when neighbours share a value: two
        // invoices in a row with the same series each print it on their first line.
        if (c.umaVezPorDocumento) {
            t->suppressRepeatedValues = true;
            t->suppressionGroup = documento;
        }
        if (c.ocultaNoFaturamento)
            ocultaveis.push_back(t);
    }

    // Kind footer: subtotals restarting with every kind.
    Band& tf = tipo->footer();
    const QFont total = TextElement::arial(f.total, true);
    const double hTotal = f.total / PointsPerMm * 1.5;
    tf.height = hTotal + 1.8;
    tf.addHorizontalLine(QStringLiteral("ppLine_TipoTotal"), 0, 0.4, w);
    // A sum may run 6 mm to the left of its column, as far as the sum before it leaves room.
    double livre = 0;
    for (const auto& [coluna, nome] : subtotais) {
        const Coluna& c = colunas[size_t(coluna)];
        const Box& bx = x[size_t(coluna)];
        // The right edge stays on the column's, only the left one moves. A column at 100 with
        // width 20 gets a sum from 94 to 120 and sets livre to 120.8; a column starting right
        // there begins at 120.8, not 114.8. This needs subtotais listed from left to right. The
        // initial 0 keeps the first sum inside the left margin.
        const double esquerda = std::max(bx.left - 6, livre);
        livre = bx.left + bx.width + 0.8;
        DBCalc* soma = tf.addDBCalc(QString::fromLatin1(nome), QString::fromLatin1(c.campo),
                                    Box{esquerda, 1.0, bx.left + bx.width - esquerda, hTotal},
                                    total, kDir, kMoeda, tipo);
        if (c.ocultaNoFaturamento)
            ocultaveis.push_back(soma);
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
    xm = 60;
    // Each figure takes 26 mm of label, 1 of gap and 34 of value, with 7 mm before the next. Three
    // end at 257 mm, within the 266.7 of landscape Letter; a fourth would run past the margin.
    for (const ValorMes& v : rodapeMes) {
        const QString campo = QString::fromLatin1(v.campo);
        mf.addLabel(QStringLiteral("ppLbl_Mes_") + campo, Box{xm, 1.2, 26, hTotal},
                    QString::fromUtf8(v.rotulo), total, kDir);
        // The format is dereferenced without a test, so a ValorMes must have one, unlike a Coluna.
        mf.addDBText(QStringLiteral("ppDBT_Mes_") + campo, campo, Box{xm + 27, 1.2, 34, hTotal},
                     total, kDir, *v.formato);
        xm += 68;
    }
    return ocultaveis;
}

// The widths give every heading its room at the larger heading size (9 pt): "Documento"
// clear of the left edge, "Alíq ICMS" clear of "Base ICMS". The widest values are the host's
// column types: numeric(9) documents, varchar(5) species and varchar(3) series and CST (in
// the widest capital), numeric(6) categories, numeric(10) products, numeric(4) CFOP,
// numeric(5,2) rates, numeric(7,4) reductions, and amounts of a line in the hundreds of
// millions. The issue date prints without its time (see the README).
std::vector<Coluna> colunasAnaliticas() {
    // Subtotal refers to columns by position here (Valor Contábil is 7, Base ICMS 10, Valor ICMS
    // 13), so inserting or moving a column means renumbering the subtotals. Descrição is the one
    // flexible column and absorbs the width the others leave. The initializers must keep the order
    // of the members in Coluna.
    return {
        {.titulo = "Documento",
         .campo = "DOCUMENTO",
         .largura = 18,
         .maisLargo = "999999999",
         .umaVezPorDocumento = true},
        {.titulo = "Espécie",
         .campo = "ESPECIE",
         .alinhamento = kEsq,
         .largura = 11,
         .maisLargo = "WWWWW",
         .umaVezPorDocumento = true},
        {.titulo = "Série",
         .campo = "SERIE",
         .largura = 8,
         .maisLargo = "WWW",
         .umaVezPorDocumento = true},
        {.titulo = "Emissão",
         .campo = "DATA_EMISSAO",
         .formato = &kData,
         .largura = 16,
         .maisLargo = "99/99/9999",
         .umaVezPorDocumento = true},
        {.titulo = "Categoria",
         .campo = "CATEGORIA",
         .largura = 14,
         .maisLargo = "999999",
         .umaVezPorDocumento = true},
        {.titulo = "Produto",
         .campo = "CODIGO_PRODUTO",
         .largura = 14,
         .maisLargo = "9999999999",
         .nomeTitulo = "ppLbl_CodigoProduto",
         .ocultaNoFaturamento = true},
        {.titulo = "Descrição",
         .campo = "DESCRICAO_PRODUTO",
         .alinhamento = kEsq,
         .largura = 0,
         .nomeTitulo = "ppLbl_DescricaoProduto",
         .ocultaNoFaturamento = true},
        {.titulo = "Valor Contábil",
         .campo = "VALOR_CONTABIL",
         .formato = &kMoeda,
         .largura = 22,
         .maisLargo = kValorMaisLargo},
        {.titulo = "CST",
         .campo = "CST_ICMS",
         .largura = 7,
         .maisLargo = "WWW",
         .nomeTitulo = "ppLbl_CST",
         .ocultaNoFaturamento = true},
        {.titulo = "CFOP", .campo = "CFOP", .largura = 9, .maisLargo = "9999"},
        {.titulo = "Base ICMS",
         .campo = "BASE_CALCULO_ICMS",
         .formato = &kMoeda,
         .largura = 21,
         .maisLargo = kValorMaisLargo,
         .nomeTitulo = "ppLbl_BaseICMS",
         .ocultaNoFaturamento = true},
        {.titulo = "Alíq ICMS",
         .campo = "ALIQUOTA_ICMS",
         .formato = &kPercent2,
         .largura = 16,
         .maisLargo = "-999,99%",
         .nomeTitulo = "ppLbl_AliqICMS",
         .ocultaNoFaturamento = true},
        {.titulo = "Redução",
         .campo = "ALIQUOTA_REDUCAO_ICMS",
         .formato = &kPercent3,
         .largura = 14,
         .maisLargo = "-1.000,000%",
         .nomeTitulo = "ppLbl_Reducao",
         .ocultaNoFaturamento = true},
        {.titulo = "Valor ICMS",
         .campo = "VALOR_ICMS",
         .formato = &kMoeda,
         .largura = 18,
         .maisLargo = kValorMaisLargo,
         .tituloMaior = true,
         .nomeTitulo = "ppLbl_ValorICMS",
         .ocultaNoFaturamento = true},
    };
}

} // namespace Estorno::Pecas
