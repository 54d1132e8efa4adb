/*
 * Builds a fixed set of invoice rows, a report over them and an independent total to check the
 * printed sums against. The rows go through an in-memory source into the report's pipeline, where
 * MES, TIPO and ID_NOTA drive the month, type and document groups. Because the amounts are exact
 * decimal texts, the total can be added up in whole cents without touching the report's own sums.
 * The report owns its source and a handler that switches the product column on or off per type
 * while it runs. Nothing here is random, so tests can rely on exact positions and totals.
 */
#include "TestLayout.h"

#include "platform/report/RowSource.h"

using namespace plat::report;

// Rows come out ordered by month, type and document, so the rows of each group lie together. The
// 36 documents (ids 101 to 136) have 1 to 4 lines, 90 rows in all: id 101 gives 707 % 4 = 3, so 4
// lines, and id 102 gives 3 lines.
std::vector<TestRow> testRows() {
    std::vector<TestRow> rows;
    const QString months[][2] = {{"01", "JANEIRO  "}, {"02", "FEVEREIRO"}};
    const QString tipos[] = {QStringLiteral("A - Entradas"), QStringLiteral("B - Saídas")};
    int id = 100;
    int produto = 1;
    for (int m = 0; m < 2; ++m) {
        for (int t = 0; t < 2; ++t) {
            for (int d = 0; d < 9; ++d) {
                ++id;
                const int lines = 1 + (id * 7) % 4;
                for (int l = 0; l < lines; ++l) {
                    TestRow r;
                    r.mes = months[m][0];
                    r.mesExtenso = months[m][1];
                    r.tipo = tipos[t];
                    r.idNota = id;
                    // Neighbouring documents share a number: suppression restarts per document.
                    r.documento = QString::number(5000 + d / 2);
                    // The counter runs on across documents, from P0001 to P0090, so each row has a
                    // product code of its own.
                    r.produto = QStringLiteral("P%1").arg(produto++, 4, 10, QLatin1Char('0'));
                    r.descricao = QStringLiteral("Item %1 da nota %2").arg(l + 1).arg(id);
                    // Amounts with exact cents, some negative, some with a thousands group.
                    const long cents = ((id * 7919L + l * 104729L) % 250000L) - 20000L;
                    r.valor = QStringLiteral("%1%2.%3")
                                  .arg(cents < 0 ? "-" : "")
                                  .arg(std::abs(cents) / 100)
                                  .arg(std::abs(cents) % 100, 2, 10, QLatin1Char('0'));
                    rows.push_back(r);
                }
            }
        }
    }
    return rows;
}

// Each list of values must keep the order of the column names given to MemoryRowSource. The values
// are copied, so the caller's rows need not outlive the source.
std::unique_ptr<RowSource> testSource(const std::vector<TestRow>& rows) {
    std::vector<QVariantList> data;
    for (const TestRow& r : rows)
        data.push_back(
            {r.mes, r.mesExtenso, r.tipo, r.idNota, r.documento, r.produto, r.descricao, r.valor});
    return std::make_unique<MemoryRowSource>(QStringList{"MES", "MES_EXTENSO", "TIPO", "ID_NOTA",
                                                         "DOCUMENTO", "PRODUTO", "DESCRICAO",
                                                         "VALOR"},
                                             std::move(data));
}

QString centsSum(const std::vector<const TestRow*>& rows) {
    long long cents = 0;
    for (const TestRow* r : rows) {
        const QString v = r->valor;
        // The sign is taken off before parsing, because the whole part of -0.50 reads as 0 and
        // would drop it.
        const bool negative = v.startsWith(QLatin1Char('-'));
        const QStringList parts = v.mid(negative ? 1 : 0).split(QLatin1Char('.'));
        // A missing fraction counts as 00 and a single digit is padded on the right, so 12.5 gives
        // 1200 + 50 = 1250. The texts must have at most two decimals.
        const long long c =
            parts[0].toLongLong() * 100 + parts.value(1).leftJustified(2, '0').toLongLong();
        cents += negative ? -c : c;
    }
    const long long a = std::llabs(cents);
    QString integer = QString::number(a / 100);
    // Points go in from the right, so an insertion does not shift the places still to come:
    // 1234567 becomes 1234.567, then 1.234.567. Stopping above 0 keeps 123 from getting a leading
    // point.
    for (int i = int(integer.size()) - 3; i > 0; i -= 3)
        integer.insert(i, QLatin1Char('.'));
    return QStringLiteral("%1%2,%3")
        .arg(cents < 0 ? "-" : "", integer)
        .arg(a % 100, 2, 10, QLatin1Char('0'));
}

std::unique_ptr<Report> makeTestReport(const std::vector<TestRow>& rows,
                                       const QString& hideProductForTipo) {
    using namespace testcols;
    auto report = std::make_unique<Report>(QStringLiteral("RB_Teste"));
    report->page.paper = PageSetup::Paper::A4;
    report->page.orientation = QPageLayout::Portrait;
    report->page.setMargins(10, 10, 10, 10);
    report->pipeline().setSource(testSource(rows));
    // A fixed time keeps the page footer the same in every run.
    report->setPrintDateTime(QDateTime(QDate(2025, 3, 5), QTime(9, 7)));
    const QString money = QStringLiteral("#,0.00;-#,0.00");
    // A4 is 210 mm wide, so the two 10 mm margins leave 190 mm, which is also where the amount
    // column ends (150 + 40).
    const double width = report->page.printableWidth();

    Band& ph = report->pageHeader();
    ph.height = 20;
    ph.addLabel("ppLbl_Titulo", {60, 2, width - 60, 0}, QStringLiteral("Relatório de Teste"),
                TextElement::arial(14, true), Qt::AlignRight);
    ph.addLabel("ppLbl_EmpresaCaption", {0, 10, 20, 0}, QStringLiteral("Empresa:"),
                TextElement::arial(8, false, true), Qt::AlignRight);
    ph.addLabel("ppLbl_Empresa", {22, 10, 100, 0}, QStringLiteral("LbEmpresa"),
                TextElement::arial(8, false, true));
    ph.addShape("ppShape_Codigo", {width - 20, 9, 20, 5}, QColor(215, 215, 215));
    ph.addLabel("ppLbl_Codigo", {width - 20, 9.5, 20, 0}, QStringLiteral("FIS007"),
                TextElement::arial(10, true), Qt::AlignHCenter);
    ph.addHorizontalLine("ppLine_Cabecalho", 0, 18, width);

    Group* mes = report->addGroup("ppGroup_Mes", "MES");
    mes->reprintOnSubsequentPage = true;
    mes->header().height = 7;
    mes->header().addHorizontalLine("ppLine_Mes", 0, 0.5, width);
    mes->header().addDBText("ppDBT_MES_EXTENSO", "MES_EXTENSO", {0, 1.5, 60, 0},
                            TextElement::arial(9, true));
    mes->footer().height = 7;
    mes->footer().addHorizontalLine("ppLine_TotalMes", 0, 0.5, width);
    mes->footer().addLabel("ppLbl_TotalMes", {0, 1.5, 20, 0}, QStringLiteral("Total Mês"),
                           TextElement::arial(8, true));
    mes->footer().addDBText("ppDBT_TotalMesNome", "MES_EXTENSO", {22, 1.5, 40, 0},
                            TextElement::arial(8, true));

    Group* tipo = report->addGroup("ppGroup_Tipo", "TIPO");
    tipo->reprintOnSubsequentPage = true;
    Band& th = tipo->header();
    th.height = 11;
    th.addDBText("ppDBT_TIPO", "TIPO", {0, 0.5, 80, 0}, TextElement::arial(9, true));
    th.addHorizontalLine("ppLine_Tipo", 0, 5, width);
    th.addLabel("ppLbl_Documento", {DocLeft, 6, DocWidth, 0}, "Documento", TextElement::arial(8),
                Qt::AlignRight);
    th.addLabel("ppLbl_Produto", {ProdLeft, 6, ProdWidth, 0}, "Produto", TextElement::arial(8));
    th.addLabel("ppLbl_Descricao", {DescLeft, 6, DescWidth, 0}, "Descrição", TextElement::arial(8));
    th.addLabel("ppLbl_Valor", {ValorLeft, 6, ValorWidth, 0}, "Valor", TextElement::arial(8),
                Qt::AlignRight);
    tipo->footer().height = 6;
    tipo->footer().addHorizontalLine("ppLine_TotalTipo", ValorLeft, 0.5, ValorWidth);
    // The group passed last is the scope of the sum: tipo here, mes for the month's total, and
    // none in the summary, which adds up the whole report.
    tipo->footer().addDBCalc("DBCalc_VALOR", "VALOR", {ValorLeft, 1.5, ValorWidth, 0},
                             TextElement::arial(8, true), Qt::AlignRight, money, tipo);
    Report* raw = report.get();
    // The handler lives in the report it changes, so it holds a plain pointer, which stays valid
    // when the unique_ptr is handed to the caller. The type text is captured by value because the
    // parameter may refer to a temporary default argument. ppDBT_PRODUTO is added further down;
    // that works because the name is looked up when the handler runs. The flags are set both ways,
    // so the column comes back when type A follows type B in the next month.
    th.beforePrint = [raw, hideProductForTipo] {
        const bool visible = raw->pipeline().asString("TIPO") != hideProductForTipo;
        raw->element<Label>("ppLbl_Produto")->visible = visible;
        raw->element<DBText>("ppDBT_PRODUTO")->visible = visible;
    };

    // Grouping by ID_NOTA instead of DOCUMENTO keeps neighbours with one number apart, such as ids
    // 101 and 102, both printed as 5000.
    Group* nota = report->addGroup("ppGroup_Nota", "ID_NOTA");
    nota->keepTogether = true;

    Band& d = report->detail();
    d.height = DetailHeight;
    DBText* doc = d.addDBText("ppDBT_DOCUMENTO", "DOCUMENTO", {DocLeft, 0.5, DocWidth, 0},
                              TextElement::arial(8), Qt::AlignRight);
    doc->suppressRepeatedValues = true;
    doc->suppressionGroup = nota;
    d.addDBText("ppDBT_PRODUTO", "PRODUTO", {ProdLeft, 0.5, ProdWidth, 0}, TextElement::arial(8));
    d.addDBText("ppDBT_DESCRICAO", "DESCRICAO", {DescLeft, 0.5, DescWidth, 0},
                TextElement::arial(8));
    d.addDBText("ppDBT_VALOR", "VALOR", {ValorLeft, 0.5, ValorWidth, 0}, TextElement::arial(8),
                Qt::AlignRight, money);

    // The month total sits in the month footer, after the type footer.
    mes->footer().addDBCalc("DBCalc_VALOR_Mes", "VALOR", {ValorLeft, 1.5, ValorWidth, 0},
                            TextElement::arial(8, true), Qt::AlignRight, money, mes);

    Band& s = report->summary();
    s.height = 10;
    s.addHorizontalLine("ppLine_Total", 0, 1, width);
    s.addLabel("ppLbl_Total", {0, 2.5, 30, 0}, "TOTAL", TextElement::arial(8, true));
    s.addDBCalc("DBCalc_VALOR_Total", "VALOR", {ValorLeft, 2.5, ValorWidth, 0},
                TextElement::arial(8, true), Qt::AlignRight, money);
    s.addHorizontalLine("ppLine_Total2", 0, 7, width);

    Band& pf = report->pageFooter();
    pf.height = 8;
    pf.addHorizontalLine("ppLine_Rodape", 0, 0.5, width);
    pf.addSystemVariable("ppSystemVariable_Data", SystemVariable::Kind::PrintDateTime,
                         {0, 2, 40, 0}, TextElement::arial(7), Qt::AlignLeft, "dd/mm/yyyy h:nn");
    pf.addSystemVariable("ppSystemVariable_Pagina", SystemVariable::Kind::PageSetDesc,
                         {width - 40, 2, 40, 0}, TextElement::arial(7), Qt::AlignRight);
    return report;
}
