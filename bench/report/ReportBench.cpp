// bench_report [rows] — an analytic-shaped layout (Letter landscape, three nested groups,
// 20 columns, running sums per type) over generated rows, against a floor that draws the
// same strings straight onto QPdfWriter pages. Each measurement runs in a child process
// of its own, so that peak memory (ru_maxrss) belongs to it alone.
//   time to the first page: rows ready -> page 1 drawn on a screen-sized image
//   PDF pages per second:   a fresh run written to a PDF file, start to finish
//   peak memory:            ru_maxrss of the child
#include "platform/format/DisplayFormat.h"
#include "platform/report/PdfDevice.h"
#include "platform/report/Report.h"
#include "platform/report/ReportRun.h"
#include "platform/report/RowSource.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <sys/resource.h>

using namespace plat::report;

namespace {

// Each name is padded to nine characters. The index is the month counted from 0, and the text is
// UTF-8, so it has to be read with fromUtf8.
const char* const Months[] = {"JANEIRO  ", "FEVEREIRO", "MARÇO    ", "ABRIL    ",
                              "MAIO     ", "JUNHO    ", "JULHO    ", "AGOSTO   ",
                              "SETEMBRO ", "OUTUBRO  ", "NOVEMBRO ", "DEZEMBRO "};
// The index is the value the rows carry as ORDER_TIPO, 0 to 3.
const char* const Tipos[] = {"ICMS - INSUMOS Escriturado", "ICMS - INSUMOS Devolução",
                             "FATURAMENTO - Saídas Beneficiadas",
                             "FATURAMENTO - Saídas sem Retorno"};

// One printed column, with left and width in millimetres from the left margin. The engine's
// headings and detail fields and the floor's texts all come from this table, so a change here
// alters both sides of the comparison. The floor uses only field, left and format.
struct Column {
    const char* field;
    const char* heading;
    double left, width;
    bool right;
    const char* format;
};
// Twenty printed columns across 266.7 mm.
const Column Columns[] = {
    {"DOCUMENTO", "Documento", 0, 16, true, ""},
    {"ESPECIE", "Espécie", 17, 10, false, ""},
    {"SERIE", "Série", 28, 7, true, ""},
    {"DATA_EMISSAO", "Emissão", 36, 15, true, ""},
    {"CATEGORIA", "Categoria", 52, 12, true, ""},
    {"CODIGO_PRODUTO", "Produto", 65, 12, true, ""},
    {"DESCRICAO_PRODUTO", "Descrição", 78, 34, false, ""},
    {"VALOR_CONTABIL", "Valor Contábil", 113, 17, true, "#,0.00;-#,0.00"},
    {"CST_ICMS", "CST", 131, 6, true, ""},
    {"CFOP", "CFOP", 138, 8, true, ""},
    {"BASE_CALCULO_ICMS", "Base ICMS", 147, 17, true, "#,0.00;-#,0.00"},
    {"ALIQUOTA_ICMS", "Alíq ICMS", 165, 10, true, "#,0.00%;-#,0.00%"},
    {"ALIQUOTA_REDUCAO_ICMS", "Redução", 176, 11, true, "#,0.000%;-#,0.000%"},
    {"VALOR_ICMS", "Valor ICMS", 188, 15, true, "#,0.00;-#,0.00"},
    {"VALOR_ICMS_ESTORNAR", "ICMS Estornar", 204, 15, true, "#,0.00;-#,0.00"},
    {"CREDITO", "Crédito", 220, 12, true, "#,0.00;-#,0.00"},
    {"FATOR", "Fator", 233, 9, true, "#,0.000%;-#,0.000%"},
    {"ICMS_ESTORNAR", "Estornar", 243, 11, true, "#,0.00;-#,0.00"},
    {"ORDER_TIPO", "Ord", 255, 4, true, ""},
    {"ID_NOTA_FISCAL", "Id", 260, 6.7, true, ""},
};
// The position of a name here is the column number that GeneratedRows::cell switches on: MES is 0,
// ORDER_TIPO 21, ID_NOTA_FISCAL 22. A name inserted or moved needs the same change in that switch,
// or fields silently take each other's values.
const QStringList FieldNames = {"MES",
                                "MES_EXTENSO",
                                "TIPO",
                                "DOCUMENTO",
                                "ESPECIE",
                                "SERIE",
                                "DATA_EMISSAO",
                                "CATEGORIA",
                                "CODIGO_PRODUTO",
                                "DESCRICAO_PRODUTO",
                                "VALOR_CONTABIL",
                                "CST_ICMS",
                                "CFOP",
                                "BASE_CALCULO_ICMS",
                                "ALIQUOTA_ICMS",
                                "ALIQUOTA_REDUCAO_ICMS",
                                "VALOR_ICMS",
                                "VALOR_ICMS_ESTORNAR",
                                "CREDITO",
                                "FATOR",
                                "ICMS_ESTORNAR",
                                "ORDER_TIPO",
                                "ID_NOTA_FISCAL"};

// Numbers and texts are made in a char buffer and turned into a QString the way the
// PostgreSQL driver turns its result text into values.
QVariant text(const char* format, ...) __attribute__((format(printf, 1, 2)));
QVariant text(const char* format, ...) {
    // vsnprintf cuts the text at 63 bytes plus the terminator. The longest made here, "PRODUTO DE
    // TESTE 4999", is well below that.
    char buf[64];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buf, sizeof buf, format, args);
    va_end(args);
    return QString::fromUtf8(buf);
}

// Writes cents as decimal text without going through floating point: 152409 becomes "1524.09". The
// sign is put in separately because integer division would lose it for small amounts: -50 / 100 is
// 0, yet the result must be "-0.50".
QVariant money(long long cents) {
    return text("%s%lld.%02lld", cents < 0 ? "-" : "", std::llabs(cents) / 100,
                std::llabs(cents) % 100);
}

// Rows as the session layer delivers them (numbers as exact decimal text), made on demand
// cell by cell, as the driver converts only the values asked for; the generator holds
// nothing.
class GeneratedRows : public RowSource {
public:
    explicit GeneratedRows(int n) : m_n(n) {}
    QStringList fieldNames() const override { return FieldNames; }
    int rowCount() const override { return m_n; }
    void readRow(int row, std::vector<QVariant>& v) override { values(row, v); }
    // The vector gets its full width and is indexed by field number, not by position in columns.
    // Entries that were not asked for keep whatever the caller's vector held.
    void readColumns(int row, const std::vector<int>& columns, std::vector<QVariant>& v) override {
        v.resize(size_t(FieldNames.size()));
        for (int c : columns)
            v[size_t(c)] = cell(row, c);
    }

    // Const, unlike readRow, so that the floor can read its const generator with it.
    void values(int row, std::vector<QVariant>& v) const {
        v.resize(size_t(FieldNames.size()));
        for (int c = 0; c < int(v.size()); ++c)
            v[size_t(c)] = cell(row, c);
    }

    // The value depends only on row, column and the row count, so cells may be read in any order
    // and repeatedly, and engine and floor see identical data. The row count is a divisor here, so
    // no cell may be asked of an empty source.
    QVariant cell(int row, int column) const {
        const long long doc = row / 3; // three lines per document
        // Month and type are taken from the document's first row, so a document never straddles
        // two groups. With 200000 rows, row 16667 belongs to the document starting at 16665 and
        // stays in month 0 (16665 * 12 / 200000), though its own number would already give 1.
        const long long first = doc * 3;
        const int month = int(first * 12 / m_n);
        // 48 is 12 months times 4 types, so each month runs through types 0 to 3 in order, and the
        // type returns to 0 exactly where the month advances: first = 16668 gives 800064 / 200000
        // = 4, and 4 % 4 = 0. The rows thus arrive already sorted for the report's groups.
        const int tipo = int((first * 48 / m_n) % 4);
        // Spreads the amounts between 100 and 900099 cents; row 1 gives 8019, or 80.19. The LL
        // matters: in 32 bits the product would overflow from about row 271,000.
        const long long c = (row * 7919LL) % 900000 + 100;
        switch (column) {
        case 0:
            return text("%02d", month + 1);
        case 1:
            return QString::fromUtf8(Months[month]);
        case 2:
            return QString::fromUtf8(Tipos[tipo]);
        case 3:
            return text("%lld", 100000 + doc);
        case 4:
            return text("NFE");
        case 5:
            return text("1");
        case 6:
            // The only value that is not text. The day stays within 1 to 28, so the date exists in
            // every month.
            return QDateTime(QDate(2024, month + 1, 1 + int(doc % 28)), QTime(0, 0));
        case 7:
            return text("%lld", 1 + doc % 9);
        case 8:
            return text("%d", 10000 + row % 5000);
        case 9:
            // Uses the same remainder as the product code, so code and description stay paired:
            // 10007 goes with "PRODUTO DE TESTE 7".
            return text("PRODUTO DE TESTE %d", row % 5000);
        case 10:
            return money(c);
        case 11:
            return text("00");
        case 12:
            // Gives 1101 to 1150.
            return text("1%d", 101 + row % 50);
        case 13:
            // Multiplying before dividing keeps the cents; the rest is cut off, not rounded: 8019
            // gives 7217, or 72.17.
            return money(c * 9 / 10);
        case 14:
            return text("18.00");
        case 15:
            return text("0.000");
        case 16:
            return money(c * 18 / 100);
        case 17:
            return money(c * 3 / 100);
        // CREDITO, FATOR and ICMS_ESTORNAR are the same in every row, and the month footer prints
        // them as plain fields, not as sums.
        case 18:
            return money(1234567);
        case 19:
            return text("12.345678901234");
        case 20:
            return money(152409);
        case 21:
            return text("%d", tipo);
        // Column 22, ID_NOTA_FISCAL: the document number, which changes every three rows and so
        // drives the innermost group.
        default:
            return text("%lld", doc);
        }
    }

private:
    // Number of rows, and also the divisor that spreads them over the months and types.
    int m_n;
};

// Builds the whole layout and hands it to the caller. Positions and sizes are in millimetres.
// Elements carry names because the type header's handler looks two of them up by name when it
// runs.
std::unique_ptr<Report> makeReport(int rows) {
    auto report = std::make_unique<Report>(QStringLiteral("RB_Bench"));
    report->page.paper = PageSetup::Paper::Letter;
    report->page.orientation = QPageLayout::Landscape;
    report->page.setMargins(6.35, 6.35, 6.35, 6.35);
    report->pipeline().setSource(std::make_unique<GeneratedRows>(rows));
    report->pipeline().autoCloseSource = true;
    // Letter landscape is 279.4 mm wide; less two margins of 6.35 this leaves 266.7, which is
    // where the last of Columns ends (260 + 6.7).
    const double width = report->page.printableWidth();
    const QFont caption = TextElement::arial(8, false, true);

    Band& ph = report->pageHeader();
    // The floor repeats this height as a plain number in drawFloorPage, as it does the 6 and 10 of
    // the two group headers and the 3.4 of the detail. Change them together, or the floor's rows
    // no longer sit where the engine's do.
    ph.height = 33;
    // A plain filled picture, so the benchmark needs no image file.
    QImage logo(160, 64, QImage::Format_RGB32);
    logo.fill(QColor(30, 80, 160));
    ph.addImage("ppImg_Empresa", {0, 0, 40.7, 16.1})->picture = logo;
    ph.addLabel("ppLbl_Titulo", {45, 4, width - 45, 0},
                " Relatório Analítico de Estornos Consumo Próprio", TextElement::arial(14, true),
                Qt::AlignRight);
    ph.addHorizontalLine("ppLine1", 0, 17, width);
    const char* captions[] = {"Empresa:", "Ano Calendário:", "Mês:", "Usuário:"};
    for (int i = 0; i < 4; ++i) {
        ph.addLabel(QStringLiteral("ppLbl_Caption%1").arg(i), {0, 18.5 + i * 3.5, 25, 0},
                    captions[i], caption, Qt::AlignRight);
        ph.addLabel(QStringLiteral("ppLbl_Valor%1").arg(i), {26, 18.5 + i * 3.5, 120, 0},
                    QStringLiteral("valor %1").arg(i), caption);
    }
    ph.addShape("ppShape1", {width - 20, 25, 20, 5}, QColor(215, 215, 215));
    ph.addLabel("ppLbl_Codigo", {width - 20, 25.5, 20, 0}, "FIS007", TextElement::arial(10, true),
                Qt::AlignHCenter);
    ph.addHorizontalLine("ppLine2", 0, 32, width);

    // Groups are added from the outermost in: month, type, document. The generator delivers its
    // rows in that same order.
    Group* mes = report->addGroup("ppGroup_MesExtenso", "MES");
    mes->reprintOnSubsequentPage = true;
    mes->header().height = 6;
    mes->header().addHorizontalLine("ppLine3", 0, 0.3, width);
    mes->header().addDBText("ppDBT_MES_EXTENSO", "MES_EXTENSO", {0, 1, 50, 0},
                            TextElement::arial(9, true));
    mes->header().addHorizontalLine("ppLine4", 0, 5.5, width);
    mes->footer().height = 6;
    mes->footer().addHorizontalLine("ppLine5", 0, 0.3, width);
    mes->footer().addLabel("ppLbl_TotalMes", {0, 1, 20, 0}, "Total Mês",
                           TextElement::arial(8, true));
    mes->footer().addDBText("ppDBT_TotalMes", "MES_EXTENSO", {21, 1, 30, 0},
                            TextElement::arial(8, true));
    mes->footer().addDBText("ppDBT_MesCredito", "CREDITO", {100, 1, 30, 0},
                            TextElement::arial(8, true), Qt::AlignRight, "#,0.00;-#,0.00");
    mes->footer().addDBText("ppDBT_MesFator", "FATOR", {140, 1, 30, 0}, TextElement::arial(8, true),
                            Qt::AlignRight, "#,0.000%;-#,0.000%");
    mes->footer().addDBText("ppDBT_MesEstornar", "ICMS_ESTORNAR", {180, 1, 30, 0},
                            TextElement::arial(8, true), Qt::AlignRight, "#,0.00;-#,0.00");

    Group* tipo = report->addGroup("ppGroupTipo", "TIPO");
    tipo->reprintOnSubsequentPage = true;
    Band& th = tipo->header();
    th.height = 10;
    th.addDBText("ppDBT_TIPO", "TIPO", {0, 0.5, 100, 0}, TextElement::arial(9, true));
    th.addHorizontalLine("ppLine6", 0, 5, width);
    for (const Column& c : Columns)
        th.addLabel(QStringLiteral("ppLbl_%1").arg(c.field), {c.left, 5.6, c.width, 0}, c.heading,
                    TextElement::arial(7), c.right ? Qt::AlignRight : Qt::AlignLeft);
    th.addHorizontalLine("ppLine7", 0, 9.5, width);
    // The handler is stored in a band of this report, so it can't outlive the report it points to.
    // Returning the unique_ptr moves ownership only; the address stays valid.
    Report* raw = report.get();
    th.beforePrint = [raw] {
        // Types 0 and 1 show the CST column, 2 and 3 hide it. Heading and detail field are
        // switched together, and both ways each time, so a type following a hidden one gets its
        // column back. The detail field is created further down, which is fine because the lookup
        // happens only while the report runs.
        const bool visible = raw->pipeline().asFloat("ORDER_TIPO") <= 1;
        raw->element<Label>("ppLbl_CST_ICMS")->visible = visible;
        raw->element<DBText>("ppDBT_CST_ICMS")->visible = visible;
    };
    tipo->footer().height = 5;
    tipo->footer().addHorizontalLine("ppLine8", 113, 0.3, width - 113);
    // Each name must be in Columns, since the entry found is used at once to place the sum under
    // its column. The last argument ties the sum to the type group.
    for (const char* f : {"VALOR_CONTABIL", "BASE_CALCULO_ICMS", "VALOR_ICMS"}) {
        const Column* c = std::find_if(std::begin(Columns), std::end(Columns),
                                       [&](const Column& k) { return qstrcmp(k.field, f) == 0; });
        tipo->footer().addDBCalc(QStringLiteral("DBCalc_%1").arg(f), f, {c->left, 1, c->width, 0},
                                 TextElement::arial(8, true), Qt::AlignRight, "#,0.00;-#,0.00",
                                 tipo);
    }

    // This group is given no bands of its own. It keeps a document's lines together and marks
    // where suppressed values start afresh.
    Group* nota = report->addGroup("ppGroupID_NOTA_FISCAL", "ID_NOTA_FISCAL");
    nota->keepTogether = true;

    Band& d = report->detail();
    d.height = 3.4;
    for (const Column& c : Columns) {
        DBText* t =
            d.addDBText(QStringLiteral("ppDBT_%1").arg(c.field), c.field, {c.left, 0.2, c.width, 0},
                        TextElement::arial(7), c.right ? Qt::AlignRight : Qt::AlignLeft, c.format);
        // Picks the first five columns, DOCUMENTO to CATEGORIA (left edges 0 to 52), whose values
        // are the same in all lines of a document. ESPECIE and SERIE never change between
        // documents either, so the suppression is tied to the document group to have them printed
        // again for each one.
        if (c.left < 60) {
            t->suppressRepeatedValues = true;
            t->suppressionGroup = nota;
        }
    }

    Band& pf = report->pageFooter();
    pf.height = 6;
    pf.addHorizontalLine("ppLine9", 0, 0.5, width);
    pf.addSystemVariable("ppSystemVariable1", SystemVariable::Kind::PrintDateTime, {0, 1.5, 40, 0},
                         TextElement::arial(7), Qt::AlignLeft, "dd/mm/yyyy h:nn");
    pf.addSystemVariable("ppSystemVariable2", SystemVariable::Kind::PageSetDesc,
                         {width - 40, 1.5, 40, 0}, TextElement::arial(7), Qt::AlignRight);
    return report;
}

long maxRssKb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    // Kilobytes on Linux. It is the peak since the process began and never goes down, so work done
    // earlier in the same process counts too.
    return u.ru_maxrss;
}

// The viewer's surface: Letter landscape at page width on a 1280-pixel screen.
QImage screenPage() {
    // 1220 * 8.5 / 11 is 943, the proportions of the page.
    QImage image(1220, 943, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    return image;
}

// User plus system time of the whole process, all its threads included. Only the difference
// between two calls is of use.
double cpuMs() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 +
           (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

// Child mode for the engine. It times the source alone, then the way to the first page, then the
// PDF, and prints the results as key=value lines for child() to read. Nothing else may go to
// standard output.
int engine(int rows, const QString& pdf) {
    // What the source alone costs to hand out every cell (what a full copy would pay).
    QElapsedTimer t;
    t.start();
    {
        // The block frees the generator and its last row before the report is built.
        GeneratedRows gen(rows);
        std::vector<QVariant> v;
        for (int r = 0; r < rows; ++r)
            gen.readRow(r, v);
    }
    const double source = t.nsecsElapsed() / 1e6;

    // The layout is built before the clocks start, so its cost is not part of the first page.
    auto report = makeReport(rows);
    const double cpu0 = cpuMs();
    t.restart();
    ReportRun& run = report->run();
    const double load = t.nsecsElapsed() / 1e6;
    // Called for the work it does; the count is read again once the clock has been stopped.
    run.pageCount();
    // The clock has run since before run(), so the load time is taken off here, while first below
    // covers loading, paginating and painting together.
    const double paginate = t.nsecsElapsed() / 1e6 - load;
    QImage image = screenPage();
    {
        QPainter p(&image);
        // The same factor for both directions, so the page fills the image's width undistorted.
        p.scale(image.width() / run.pageSize().width(), image.width() / run.pageSize().width());
        run.paintPage(0, p);
    }
    // Read after the painter is gone, so finishing the drawing is included.
    const double first = t.nsecsElapsed() / 1e6;
    const double firstCpu = cpuMs() - cpu0;
    const int pages = run.pageCount();
    // Taken before the PDF is printed, since that starts a fresh run.
    const size_t storeBytes = report->pipeline().rows().memoryBytes();

    t.restart();
    report->printToPdf(pdf);
    const double pdfSeconds = t.nsecsElapsed() / 1e9;
    std::printf("pages=%d\nfirst_ms=%.1f\nfirst_cpu_ms=%.1f\nsource_ms=%.1f\nload_ms=%.1f\n"
                "paginate_ms=%.1f\npdf_s=%.3f\nstore_mb=%.1f\nmaxrss_kb=%ld\n",
                pages, first, firstCpu, source, load, paginate, pdfSeconds, storeBytes / 1048576.0,
                maxRssKb());
    return 0;
}

// The same strings, drawn straight: rows at a fixed pitch, the page header texts, no engine.
void drawFloorPage(QPainter& p, const GeneratedRows& gen, int firstRow, int lines, int rows,
                   const QFont& body, const QFont& title, int pageNo, int pages) {
    // Coordinates are in points: both callers scale the painter so that one unit is 1/72 inch.
    const double mm = 72.0 / 25.4;
    const double left = 6.35 * mm;
    p.setFont(title);
    p.drawText(QPointF(left + 120 * mm, 12 * mm),
               " Relatório Analítico de Estornos Consumo Próprio");
    p.setFont(body);
    std::vector<QVariant> v;
    // Stops at the last row, so a page may come out short or hold only the title and page number.
    for (int k = 0; k < lines && firstRow + k < rows; ++k) {
        gen.values(firstRow + k, v);
        // Top margin, page header, month and type headers (6 + 10), then the line's own 3.4 mm
        // pitch, with 2.6 down to the baseline. The first line lands at 57.95 mm.
        const double y = (6.35 + 33 + 16 + k * 3.4 + 2.6) * mm;
        int col = 0;
        for (const Column& c : Columns) {
            // The same formatting as a direct call, so its cost is in the floor too.
            const QString s = plat::format::formatValue(v[size_t(FieldNames.indexOf(c.field))],
                                                        QString::fromUtf8(c.format));
            // Drawn from the column's left edge; neither alignment nor width is applied.
            p.drawText(QPointF(left + c.left * mm, y), s);
            ++col;
        }
    }
    p.drawText(QPointF(left + 230 * mm, 207 * mm),
               QStringLiteral("Página %1 de %2").arg(pageNo).arg(pages));
}

// Child mode for the floor. The page count comes from the engine's run, so both write PDFs of
// equal length; it must be above zero.
int floorRun(int rows, int pages, const QString& pdf) {
    const GeneratedRows gen(rows);
    // Rounds up, so that every row finds a place: 200000 rows on 4500 pages make 45 lines a page.
    // The rows then run out on page 4445, and the remaining pages carry only the title and page
    // number.
    const int lines = (rows + pages - 1) / pages;
    // The engine's own font settings (no hinting, no kerning), so both shape alike.
    QFont body = TextElement::arial(7);
    QFont title = TextElement::arial(14, true);
    for (QFont* f : {&body, &title}) {
        f->setHintingPreference(QFont::PreferNoHinting);
        f->setKerning(false);
    }

    const double cpu0 = cpuMs();
    QElapsedTimer t;
    t.start();
    QImage image = screenPage();
    {
        QPainter p(&image);
        // 792 points is the 11 inch width of the page.
        const double s = image.width() / 792.0;
        p.scale(s, s);
        QFont b = body, ti = title;
        // Undoes the device's own resolution, as the painter's scale already does the enlarging.
        // At 96 dpi, 7 * 72 / 96 = 5.25 points is 7 pixels, hence 7 units of the scaled page.
        b.setPointSizeF(7 * 72.0 / image.logicalDpiY());
        ti.setPointSizeF(14 * 72.0 / image.logicalDpiY());
        drawFloorPage(p, gen, 0, lines, rows, b, ti, 1, pages);
    }
    const double first = t.nsecsElapsed() / 1e6;
    const double firstCpu = cpuMs() - cpu0;

    t.restart();
    {
        QPdfWriter writer(pdf);
        // No margins here, because drawFloorPage adds the 6.35 mm itself.
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Landscape,
                                         QMarginsF(0, 0, 0, 0)));
        // Declared after the writer, so it is destroyed first and ends the document while the
        // writer still exists. The clock is read after both are gone, which puts finishing the
        // file into the time.
        QPainter p(&writer);
        const double s = writer.resolution() / 72.0;
        QFont b = body, ti = title;
        b.setPointSizeF(7 * 72.0 / writer.resolution());
        ti.setPointSizeF(14 * 72.0 / writer.resolution());
        for (int page = 0; page < pages; ++page) {
            // The writer starts with its first page open; asking for one there would leave a blank
            // sheet in front.
            if (page > 0)
                writer.newPage();
            // Without the save and restore the scales would multiply, and page 2 would be drawn at
            // s * s.
            p.save();
            p.scale(s, s);
            drawFloorPage(p, gen, page * lines, lines, rows, b, ti, page + 1, pages);
            p.restore();
        }
    }
    const double pdfSeconds = t.nsecsElapsed() / 1e9;
    std::printf("first_ms=%.1f\nfirst_cpu_ms=%.1f\npdf_s=%.3f\nmaxrss_kb=%ld\n", first, firstCpu,
                pdfSeconds, maxRssKb());
    return 0;
}

// Runs this same program in one of its child modes and returns what it printed, keyed by name:
// "first_ms=12.5" becomes first_ms with 12.5.
QMap<QString, double> child(const QStringList& args) {
    QProcess p;
    p.start(QCoreApplication::applicationFilePath(), args);
    // Waits without a time limit, as large row counts may take long.
    p.waitForFinished(-1);
    QMap<QString, double> out;
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    for (const QString& line : text.split('\n', Qt::SkipEmptyParts))
        out[line.section('=', 0, 0)] = line.section('=', 1).toDouble();
    // The empty check also catches a child that never started. Either case ends the whole
    // benchmark, so no table is printed from partial figures.
    if (p.exitCode() != 0 || out.isEmpty()) {
        std::fprintf(stderr, "child %s failed:\n%s\n", qPrintable(args.join(' ')),
                     p.readAllStandardError().constData());
        std::exit(1);
    }
    return out;
}

} // namespace

int main(int argc, char** argv) {
    // Must come before QApplication is created, which reads it. A platform already chosen in the
    // environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Set before the modes part ways, so that the parent and both kinds of child run under the
    // same locale.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    // args[3] is unused here ("-" is passed), which keeps the PDF path at args[4] in both modes.
    if (args.size() >= 5 && args[1] == "--engine")
        return engine(args[2].toInt(), args[4]);
    if (args.size() >= 5 && args[1] == "--floor")
        return floorRun(args[2].toInt(), args[3].toInt(), args[4]);

    const int rows = args.size() > 1 ? args[1].toInt() : 200000;
    const int rounds = args.size() > 2 ? args[2].toInt() : 3;
    // Removed with its contents when main returns; each round overwrites the same two PDFs.
    QTemporaryDir dir;
    // Engine and floor take turns; the best round of each counts (the machine is shared).
    QMap<QString, double> e, f;
    int pages = 0;
    for (int round = 0; round < rounds; ++round) {
        const auto er = child({"--engine", QString::number(rows), "-", dir.filePath("engine.pdf")});
        // The engine has to go first in each round, as the floor is told its page count.
        pages = int(er["pages"]);
        const auto fr = child(
            {"--floor", QString::number(rows), QString::number(pages), dir.filePath("floor.pdf")});
        for (const auto* m : {&er, &fr}) {
            // The address tells which of the two results is at hand, and so which table it is
            // merged into.
            auto& best = m == &er ? e : f;
            for (auto it = m->begin(); it != m->end(); ++it) {
                // Times keep their lowest value over the rounds; memory keeps its highest, so
                // peaks of 205000 and 210000 KB are reported as 210000. The two kinds of figure
                // can therefore come from different rounds.
                const bool lowerIsBetter =
                    it.key() != "maxrss_kb" && it.key() != "pages" && it.key() != "store_mb";
                if (!best.contains(it.key()))
                    best[it.key()] = it.value();
                else if (lowerIsBetter)
                    best[it.key()] = std::min(best[it.key()], it.value());
                else
                    best[it.key()] = std::max(best[it.key()], it.value());
            }
        }
    }

    // Here more is better, so the ratio is read the other way round from the times: 350 pages a
    // second against a floor of 500 gives 0.70.
    const double enginePps = pages / e["pdf_s"];
    const double floorPps = pages / f["pdf_s"];
    std::printf("rows %d, pages %d (Letter landscape, 3 groups, 20 columns), best of %d rounds\n",
                rows, pages, rounds);
    std::printf("%-26s %12s %12s %8s  %s\n", "", "engine", "floor", "ratio", "target");
    // The targets are only printed beside the figures; missing one does not change the exit code.
    std::printf("%-26s %12.1f %12.1f %8.2f  <= 1000 ms\n", "first page (ms)", e["first_ms"],
                f["first_ms"], e["first_ms"] / f["first_ms"]);
    std::printf("%-26s %12.1f %12.1f %8.2f  (processor time, free of the machine's load)\n",
                "first page, cpu (ms)", e["first_cpu_ms"], f["first_cpu_ms"],
                e["first_cpu_ms"] / f["first_cpu_ms"]);
    // Each part is the lowest of its own rounds, so the parts need not add up to the first-page
    // time above.
    std::printf("  of which: run start (key columns of every row read and stored) %.1f ms, "
                "paginating %.1f ms; the source handing out every cell would take %.1f ms\n",
                e["load_ms"], e["paginate_ms"], e["source_ms"]);
    std::printf("%-26s %12.1f %12.1f %8.2f  >= 0.70 of floor\n", "PDF pages per second", enginePps,
                floorPps, enginePps / floorPps);
    std::printf("%-26s %12.1f %12.1f %8.2f  < 400 MB\n", "peak memory (MB)", e["maxrss_kb"] / 1024,
                f["maxrss_kb"] / 1024, e["maxrss_kb"] / f["maxrss_kb"]);
    std::printf("%-26s %12.1f\n", "row store (MB)", e["store_mb"]);
    return 0;
}
