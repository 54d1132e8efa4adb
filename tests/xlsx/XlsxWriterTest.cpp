// The spreadsheet writer read back by a real reader: cells of each kind, the display
// formats, the header and the parameters sheet, rows going on past a sheet, failures that
// must leave no file, and numbers under a locale whose decimal separator is a comma.
#include "platform/report/XlsxWriter.h"
#include "platform/app/Exceptions.h"
#include "platform/querysource/QueryRowSource.h"
#include "platform/report/Report.h"
#include "platform/report/RowSource.h"
#include "platform/report/XlsxCheck.h"
#include "tests/support/LeitorPlanilha.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <clocale>
#include <gtest/gtest.h>

using plat::report::RowSource;
using plat::report::XlsxCheck;
using plat::report::XlsxWriter;

namespace {

// Rows with declared column types, as a query hands them out (numerics as decimal text).
class Linhas : public RowSource {
public:
    Linhas(QStringList nomes, std::vector<QMetaType> tipos, std::vector<QVariantList> linhas)
        : m_nomes(std::move(nomes)), m_tipos(std::move(tipos)), m_linhas(std::move(linhas)) {}
    QStringList fieldNames() const override { return m_nomes; }
    QMetaType fieldType(int c) const override { return m_tipos[size_t(c)]; }
    int rowCount() const override { return int(m_linhas.size()); }
    void readRow(int r, std::vector<QVariant>& v) override {
        v.assign(m_linhas[size_t(r)].begin(), m_linhas[size_t(r)].end());
    }

private:
    QStringList m_nomes;
    std::vector<QMetaType> m_tipos;
    std::vector<QVariantList> m_linhas;
};

// As many rows as asked (the row's number, and its text), made as they are read; told all
// at once, or one after another as a query that tells its count only at the end.
class Contagem : public RowSource {
public:
    Contagem(int linhas, bool sequencial) : m_linhas(linhas), m_sequencial(sequencial) {}
    QStringList fieldNames() const override { return {QStringLiteral("N"), QStringLiteral("T")}; }
    QMetaType fieldType(int c) const override {
        return QMetaType(c == 0 ? QMetaType::Int : QMetaType::QString);
    }
    int rowCount() const override { return m_sequencial ? m_lidas : m_linhas; }
    void readRow(int r, std::vector<QVariant>& v) override {
        v.assign({QVariant(r), QVariant(QStringLiteral("linha %1").arg(r))});
    }
    bool sequential() const override { return m_sequencial; }
    bool readNext(std::vector<QVariant>& v) override {
        if (m_lidas == m_linhas)
            return false;
        readRow(m_lidas++, v);
        return true;
    }

private:
    int m_linhas;
    bool m_sequencial;
    int m_lidas = 0;
};

// Names of the sheets of a package and, of each, the text of its XML when short, else its
// first 1500 and last 400 characters: read with Python's zipfile, which takes a sheet of a
// million rows in seconds.
QStringList partesDaPlanilha(const QString& arquivo) {
    QProcess p;
    p.start(
        QStringLiteral("/usr/bin/python3"),
        {QStringLiteral("-c"),
         QStringLiteral("import re, sys, zipfile\n"
                        "z = zipfile.ZipFile(sys.argv[1])\n"
                        "w = z.read('xl/workbook.xml').decode()\n"
                        "for i, nome in enumerate(re.findall(r'<sheet name=\"([^\"]*)\"', w)):\n"
                        "    x = z.read('xl/worksheets/sheet%d.xml' % (i + 1)).decode()\n"
                        "    print(nome + '\\t' + (x if len(x) < 4000 else x[:1500] + x[-400:])"
                        ".replace('\\n', ' '))\n"),
         arquivo});
    if (!p.waitForFinished(120000) || p.exitCode() != 0)
        return {QStringLiteral("(python: %1)").arg(QString::fromUtf8(p.readAllStandardError()))};
    return QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

const QMetaType Texto(QMetaType::QString);
const QMetaType Numero(QMetaType::Double);
const QMetaType Inteiro(QMetaType::LongLong);
const QMetaType DataHora(QMetaType::QDateTime);
const QMetaType Dia(QMetaType::QDate);

QDateTime parede(int a, int m, int d, int h = 0, int min = 0, int s = 0) {
    return QDateTime(QDate(a, m, d), QTime(h, min, s), Qt::UTC);
}

QStringList arquivos(const QTemporaryDir& dir) {
    return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
}

QByteArray conteudo(const QString& arquivo) {
    QFile f(arquivo);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(XlsxWriter, CellsReadBackAsTheirKindsWithFrozenHeaderFilterAndParameters) {
    QTemporaryDir dir;
    const QString arquivo = dir.filePath(QStringLiteral("linhas.xlsx"));
    Linhas linhas({"MES", "VALOR", "FATOR", "QUANT", "DATA", "DIA", "OBS"},
                  {Texto, Numero, Numero, Inteiro, DataHora, Dia, Texto},
                  {
                      {"03", "20405.43", "12.5", qlonglong(7), parede(2026, 3, 31),
                       QDate(2026, 3, 31), "Ação, \"aspas\""},
                      // a midnight daylight saving skipped in São Paulo stays that midnight
                      {"11", "-1234.5", "0.949", qlonglong(-2), parede(2018, 11, 4),
                       QDate(2018, 11, 4), "linha\ncom quebra"},
                      {"12", QVariant(), "2464.2302685246419323436205", QVariant(),
                       parede(2026, 12, 31, 23, 59, 59), QVariant(), QVariant()},
                      // more digits than a spreadsheet number holds; dates before its calendar
                      {"01", "12345678901234.56", "NaN", qlonglong(0), parede(1899, 12, 31, 8),
                       QDate(1899, 12, 31), ""},
                  });
    const QHash<QString, QString> formatos{{"VALOR", "#,0.00;-#,0.00"},
                                           {"FATOR", "#,0.000%;-#,0.000%"}};
    EXPECT_EQ(XlsxWriter::write(arquivo, linhas, formatos,
                                {{"Empresa", " 01 - Indústria"},
                                 {"Ano", 2026},
                                 {"Gerado em", parede(2026, 4, 2, 9, 30, 15)}}),
              4);
    EXPECT_EQ(arquivos(dir), QStringList{QStringLiteral("linhas.xlsx")}); // no temporary left

    const QList<Folha> folhas = lerPlanilha(arquivo);
    ASSERT_EQ(folhas.size(), 2);
    const Folha& dados = folhas[0];
    EXPECT_EQ(dados.congelado, QStringLiteral("A2"));
    EXPECT_EQ(dados.filtro, QStringLiteral("A1:G5"));
    ASSERT_EQ(dados.linhas.size(), 5);
    QStringList cabecalho;
    for (const Celula& c : dados.linhas[0]) {
        EXPECT_EQ(c.tipo, 's');
        cabecalho << c.texto;
    }
    EXPECT_EQ(cabecalho, QStringList({"MES", "VALOR", "FATOR", "QUANT", "DATA", "DIA", "OBS"}));

    auto celula = [&](int linha, int coluna) { return dados.linhas[linha].value(coluna); };
    // Text stays text, leading zeros and all.
    EXPECT_EQ(celula(1, 0).tipo, 's');
    EXPECT_EQ(celula(1, 0).texto, QStringLiteral("03"));
    EXPECT_EQ(celula(1, 6).texto, QStringLiteral("Ação, \"aspas\""));
    EXPECT_EQ(celula(2, 6).texto, QStringLiteral("linha\ncom quebra"));
    // Numbers are numbers, in the formats of the layout; others general.
    EXPECT_EQ(celula(1, 1).tipo, 'n');
    EXPECT_EQ(celula(1, 1).numero, 20405.43);
    EXPECT_EQ(celula(1, 1).formato, QStringLiteral("#,##0.00;-#,##0.00"));
    EXPECT_EQ(celula(2, 1).numero, -1234.5);
    EXPECT_EQ(celula(1, 2).numero, 12.5); // the percent is the value as delivered
    EXPECT_EQ(celula(1, 2).formato, QStringLiteral("#,##0.000\"%\";-#,##0.000\"%\""));
    EXPECT_EQ(QString::number(celula(3, 2).numero, 'g', 15), QStringLiteral("2464.23026852464"));
    EXPECT_EQ(QString::number(celula(4, 1).numero, 'g', 15), QStringLiteral("12345678901234.6"));
    EXPECT_EQ(celula(1, 3).tipo, 'n');
    EXPECT_EQ(celula(1, 3).numero, 7);
    EXPECT_EQ(celula(1, 3).formato, QStringLiteral("General"));
    EXPECT_EQ(celula(2, 3).numero, -2);
    // A value that is no number is kept as the server wrote it.
    EXPECT_EQ(celula(4, 2).tipo, 's');
    EXPECT_EQ(celula(4, 2).texto, QStringLiteral("NaN"));
    // Dates are dates, wall clock as it reads.
    EXPECT_EQ(celula(1, 4).tipo, 'd');
    EXPECT_EQ(celula(1, 4).texto, QStringLiteral("2026-03-31 00:00:00"));
    EXPECT_EQ(celula(1, 4).formato, QStringLiteral("dd/mm/yyyy hh:mm:ss"));
    EXPECT_EQ(celula(2, 4).texto, QStringLiteral("2018-11-04 00:00:00"));
    EXPECT_EQ(celula(3, 4).texto, QStringLiteral("2026-12-31 23:59:59"));
    EXPECT_EQ(celula(1, 5).tipo, 'd');
    EXPECT_EQ(celula(1, 5).formato, QStringLiteral("dd/mm/yyyy"));
    EXPECT_EQ(celula(4, 4).tipo, 's');
    EXPECT_EQ(celula(4, 4).texto, QStringLiteral("31/12/1899 08:00:00"));
    EXPECT_EQ(celula(4, 5).texto, QStringLiteral("31/12/1899"));
    // Nulls and empty text are empty cells.
    for (int c : {1, 3, 5, 6})
        EXPECT_EQ(celula(3, c).tipo, 0) << c;
    EXPECT_EQ(celula(4, 6).tipo, 0);

    const Folha& parametros = folhas[1];
    EXPECT_EQ(parametros.nome, QStringLiteral("Parâmetros"));
    ASSERT_EQ(parametros.linhas.size(), 4);
    EXPECT_EQ(parametros.linhas[1].value(0).texto, QStringLiteral("Empresa"));
    EXPECT_EQ(parametros.linhas[1].value(1).texto, QStringLiteral(" 01 - Indústria"));
    EXPECT_EQ(parametros.linhas[2].value(1).tipo, 'n');
    EXPECT_EQ(parametros.linhas[2].value(1).numero, 2026);
    EXPECT_EQ(parametros.linhas[3].value(1).tipo, 'd');
    EXPECT_EQ(parametros.linhas[3].value(1).texto, QStringLiteral("2026-04-02 09:30:15"));
}

// Past what a sheet holds the rows go on on "Dados (2)", "Dados (3)"..., each with the
// header frozen and a filter over its own rows, the parameters after them; a sheet is only
// begun by a row for it. A chart would show part of the rows: none then.
TEST(XlsxWriter, RowsPastASheetGoOnOnTheNextSheets) {
    struct Caso {
        int limite; // rows of a sheet, header included
        int linhas;
        std::vector<int> porFolha; // data rows of each "Dados" sheet
    };
    const Caso casos[] = {
        {4, 0, {0}},       {4, 1, {1}},     {4, 3, {3}},
        {4, 4, {3, 1}},    {4, 6, {3, 3}},  {4, 10, {3, 3, 3, 1}},
        {2, 3, {1, 1, 1}}, {100, 99, {99}}, {100, 100, {99, 1}},
    };
    for (const Caso& c : casos)
        for (const bool sequencial : {false, true}) {
            const std::string nome = std::to_string(c.linhas) + " linhas, limite " +
                                     std::to_string(c.limite) +
                                     (sequencial ? ", sequencial" : ", contadas");
            QTemporaryDir dir;
            const QString arquivo = dir.filePath(QStringLiteral("folhas.xlsx"));
            Contagem linhas(c.linhas, sequencial);
            EXPECT_EQ(XlsxWriter::write(
                          arquivo, linhas, {}, {{"Ano", 2026}},
                          {QStringLiteral("Gráfico"), QStringLiteral("T"), QStringLiteral("N")},
                          c.limite),
                      c.linhas)
                << nome;
            EXPECT_EQ(arquivos(dir), QStringList{QStringLiteral("folhas.xlsx")}) << nome;

            const QList<Folha> folhas = lerPlanilha(arquivo);
            const size_t dados = c.porFolha.size();
            const bool grafico = c.linhas > 0 && dados == 1;
            ASSERT_EQ(size_t(folhas.size()), dados + 1 + (grafico ? 1 : 0)) << nome;
            int n = 0;
            for (size_t f = 0; f < dados; ++f) {
                const Folha& folha = folhas[qsizetype(f)];
                EXPECT_EQ(folha.nome, f == 0 ? QStringLiteral("Dados")
                                             : QStringLiteral("Dados (%1)").arg(f + 1))
                    << nome;
                EXPECT_EQ(folha.congelado, QStringLiteral("A2")) << nome << ", folha " << f;
                EXPECT_EQ(folha.filtro, QStringLiteral("A1:B%1").arg(c.porFolha[f] + 1))
                    << nome << ", folha " << f;
                ASSERT_EQ(folha.linhas.size(), c.porFolha[f] + 1) << nome << ", folha " << f;
                EXPECT_EQ(folha.linhas[0].value(0).texto, QStringLiteral("N")) << nome;
                EXPECT_EQ(folha.linhas[0].value(1).texto, QStringLiteral("T")) << nome;
                for (qsizetype l = 1; l < folha.linhas.size(); ++l, ++n) {
                    EXPECT_EQ(folha.linhas[l].value(0).numero, n) << nome << ", folha " << f;
                    EXPECT_EQ(folha.linhas[l].value(1).texto, QStringLiteral("linha %1").arg(n))
                        << nome << ", folha " << f;
                }
            }
            EXPECT_EQ(n, c.linhas) << nome;
            EXPECT_EQ(folhas[qsizetype(dados)].nome, QStringLiteral("Parâmetros")) << nome;
            EXPECT_EQ(folhas[qsizetype(dados)].linhas.value(1).value(1).numero, 2026) << nome;
            if (grafico) {
                EXPECT_EQ(folhas.last().nome, QStringLiteral("Gráfico")) << nome;
            }
        }
}

// At the real limit, in one write: "Dados" filled to its last row, whole, and the one row
// more on "Dados (2)" under its own header. (A sheet filled exactly, with no second one, is
// the smaller cases' above.)
TEST(XlsxWriter, AFullSheetAndOneRowMoreAtTheRealLimit) {
    QTemporaryDir dir;
    const QString arquivo = dir.filePath(QStringLiteral("grande.xlsx"));
    {
        QFile antigo(arquivo);
        ASSERT_TRUE(antigo.open(QIODevice::WriteOnly));
        antigo.write("old");
    }
    Contagem mais(XlsxWriter::MaxSheetRows, true);
    EXPECT_EQ(XlsxWriter::write(arquivo, mais, {}, {}), XlsxWriter::MaxSheetRows);
    EXPECT_EQ(arquivos(dir), QStringList{QStringLiteral("grande.xlsx")});
    const QStringList partes = partesDaPlanilha(arquivo);
    ASSERT_EQ(partes.size(), 3) << partes.join(u'\n').toStdString();
    EXPECT_TRUE(partes[0].startsWith(QStringLiteral("Dados\t"))) << partes[0].toStdString();
    EXPECT_TRUE(partes[0].contains(QStringLiteral(
        "<c r=\"A1048576\"><v>1048574</v></c><c r=\"B1048576\" t=\"inlineStr\"><is><t>linha "
        "1048574</t></is></c></row></sheetData><autoFilter ref=\"A1:B1048576\"/>")))
        << partes[0].toStdString();
    EXPECT_TRUE(partes[1].startsWith(QStringLiteral("Dados (2)\t"))) << partes[1].toStdString();
    for (const char* parte :
         {"<pane ySplit=\"1\" topLeftCell=\"A2\" activePane=\"bottomLeft\" state=\"frozen\"/>",
          "<c r=\"A1\" s=\"1\" t=\"inlineStr\"><is><t>N</t></is></c>",
          "<c r=\"A2\"><v>1048575</v></c><c r=\"B2\" t=\"inlineStr\"><is><t>linha "
          "1048575</t></is></c></row></sheetData><autoFilter ref=\"A1:B2\"/>"})
        EXPECT_TRUE(partes[1].contains(QString::fromUtf8(parte))) << parte << "\n"
                                                                  << partes[1].toStdString();
    EXPECT_TRUE(partes[2].startsWith(QStringLiteral("Parâmetros\t"))) << partes[2].toStdString();
}

// The read-back of a written package counts the rows of every data sheet, reading the
// file in pieces: a sheet with a row fewer or more than written, a sheet missing, a package
// cut short or damaged inside are all errors.
TEST(XlsxWriter, TheCheckCountsEverySheetsRowsFromTheFile) {
    QTemporaryDir dir;
    const QString arquivo = dir.filePath(QStringLiteral("tres.xlsx"));
    Contagem linhas(7, true);
    ASSERT_EQ(XlsxWriter::write(arquivo, linhas, {}, {}, {}, 4), 7); // 3 + 3 + 1 rows
    const QByteArray inteiro = conteudo(arquivo);
    const auto folha = [](int n) {
        return QByteArray("xl/worksheets/sheet%1.xml").replace("%1", QByteArray::number(n));
    };
    // the package's bytes, changed, in a file of their own
    const auto verificar = [&](const QByteArray& bytes, const XlsxCheck::SheetRows& folhas) {
        QFile f(dir.filePath(QStringLiteral("copia.xlsx")));
        if (!f.open(QIODevice::ReadWrite | QIODevice::Truncate) || f.write(bytes) != bytes.size())
            return QStringLiteral("(copy not written)");
        f.flush();
        try {
            XlsxCheck::verify(f.handle(), folhas);
            return QString();
        } catch (const plat::Exception& e) {
            return e.message();
        }
    };
    const XlsxCheck::SheetRows certas{{folha(1), 4}, {folha(2), 4}, {folha(3), 2}};
    EXPECT_EQ(verificar(inteiro, certas), QString());
    // a sheet's part damaged in the middle of its packed bytes
    const qsizetype meio = inteiro.indexOf("xl/worksheets/sheet2.xml") + 40;
    QByteArray danificado = inteiro;
    danificado[meio] = char(danificado[meio] ^ 0x55);

    const struct {
        const char* nome;
        QByteArray bytes;
        XlsxCheck::SheetRows folhas;
        const char* motivo;
    } casos[] = {
        {"uma linha a menos na segunda",
         inteiro,
         {{folha(1), 4}, {folha(2), 5}, {folha(3), 2}},
         "4 de 5 linhas em xl/worksheets/sheet2.xml"},
        {"uma linha a mais na terceira",
         inteiro,
         {{folha(1), 4}, {folha(2), 4}, {folha(3), 1}},
         "2 de 1 linhas em xl/worksheets/sheet3.xml"},
        {"folha que falta", inteiro, {{folha(1), 4}, {folha(9), 2}}, "sem a folha"},
        {"pacote cortado", inteiro.left(inteiro.size() / 2), certas, "incompleta"},
        {"parte danificada", danificado, certas, "danificada"},
    };
    for (const auto& c : casos) {
        const QString motivo = verificar(c.bytes, c.folhas);
        EXPECT_TRUE(motivo.contains(QString::fromUtf8(c.motivo)))
            << c.nome << ": " << motivo.toStdString();
    }
}

TEST(XlsxWriter, AFailureLeavesTheOldFileAndNoTemporaryFile) {
    QTemporaryDir dir;
    const QString arquivo = dir.filePath(QStringLiteral("falha.xlsx"));
    {
        QFile antigo(arquivo);
        ASSERT_TRUE(antigo.open(QIODevice::WriteOnly));
        antigo.write("old");
    }
    // A cell takes at most 32767 characters: a longer text is an error, not a cut text.
    Linhas longa({"OBS"}, {Texto}, {{"curta"}, {QString(40000, u'x')}});
    try {
        XlsxWriter::write(arquivo, longa, {}, {});
        ADD_FAILURE() << "no error";
    } catch (const plat::Exception& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("32.767"))) << e.message().toStdString();
    }
    EXPECT_EQ(conteudo(arquivo), QByteArray("old"));
    EXPECT_EQ(arquivos(dir), QStringList{QStringLiteral("falha.xlsx")});

    // A report whose query is closed has no rows to give: an error, not an empty sheet.
    plat::db::Query fechada;
    plat::report::Report relatorio(QStringLiteral("RB_Teste"));
    relatorio.pipeline().setSource(std::make_unique<plat::querysource::QueryRowSource>(&fechada));
    EXPECT_THROW(XlsxWriter::write(dir.filePath(QStringLiteral("vazia.xlsx")), relatorio),
                 plat::Exception);
    EXPECT_EQ(arquivos(dir), QStringList{QStringLiteral("falha.xlsx")});

    // A folder that does not exist.
    Linhas uma({"OBS"}, {Texto}, {{"a"}});
    EXPECT_THROW(XlsxWriter::write(dir.filePath(QStringLiteral("nada/x.xlsx")), uma, {}, {}),
                 plat::Exception);
}

TEST(XlsxWriter, NumbersStayNumbersUnderALocaleWithDecimalComma) {
    // The Brazilian locale, made for this test (the machine need not have it installed).
    QTemporaryDir locais;
    QProcess localedef;
    localedef.start(QStringLiteral("localedef"),
                    {QStringLiteral("-i"), QStringLiteral("pt_BR"), QStringLiteral("-f"),
                     QStringLiteral("UTF-8"), locais.filePath(QStringLiteral("pt_BR.UTF-8"))});
    ASSERT_TRUE(localedef.waitForFinished(60000));
    ASSERT_EQ(localedef.exitCode(), 0) << localedef.readAllStandardError().toStdString();
    qputenv("LOCPATH", QFile::encodeName(locais.path()));
    const std::string anterior = std::setlocale(LC_ALL, nullptr);
    ASSERT_NE(std::setlocale(LC_ALL, "pt_BR.UTF-8"), nullptr);
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");

    QTemporaryDir dir;
    const QString arquivo = dir.filePath(QStringLiteral("br.xlsx"));
    Linhas linhas({"VALOR", "DATA"}, {Numero, DataHora},
                  {{"20405.43", parede(2026, 3, 5, 14, 30, 7)}, {"-0.5", parede(2026, 3, 6)}});
    XlsxWriter::write(arquivo, linhas, {{"VALOR", "#,0.00;-#,0.00"}}, {{"Ano", 2026}});
    std::setlocale(LC_ALL, anterior.c_str());
    qunsetenv("LOCPATH");

    const QList<Folha> folhas = lerPlanilha(arquivo);
    ASSERT_EQ(folhas.size(), 2);
    ASSERT_EQ(folhas[0].linhas.size(), 3);
    EXPECT_EQ(folhas[0].linhas[1].value(0).tipo, 'n');
    EXPECT_EQ(folhas[0].linhas[1].value(0).numero, 20405.43);
    EXPECT_EQ(folhas[0].linhas[2].value(0).numero, -0.5);
    EXPECT_EQ(folhas[0].linhas[1].value(1).texto, QStringLiteral("2026-03-05 14:30:07"));
    EXPECT_EQ(folhas[1].linhas[1].value(1).numero, 2026);
}
