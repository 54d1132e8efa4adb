// The spreadsheet writer read back by a real reader: cells of each kind, the display
// formats, the header and the parameters sheet, the row limit, failures that must leave
// no file, and numbers under a locale whose decimal separator is a comma.
#include "platform/report/XlsxWriter.h"
#include "platform/app/Exceptions.h"
#include "platform/querysource/QueryRowSource.h"
#include "platform/report/Report.h"
#include "platform/report/RowSource.h"
#include "tests/support/LeitorPlanilha.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <clocale>
#include <gtest/gtest.h>

using plat::report::RowSource;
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

// As many rows as asked, made as they are read; reading may be forbidden.
class Contagem : public RowSource {
public:
    Contagem(int linhas, bool leitura) : m_linhas(linhas), m_leitura(leitura) {}
    QStringList fieldNames() const override { return {QStringLiteral("N")}; }
    QMetaType fieldType(int) const override { return QMetaType(QMetaType::Int); }
    int rowCount() const override { return m_linhas; }
    void readRow(int r, std::vector<QVariant>& v) override {
        if (!m_leitura)
            throw std::logic_error("rows read although the sheet cannot hold them");
        v.assign(1, QVariant(r));
    }

private:
    int m_linhas;
    bool m_leitura;
};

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

TEST(XlsxWriter, MoreRowsThanASheetHoldsIsAnErrorBeforeAnythingIsWritten) {
    QTemporaryDir dir;
    const QString arquivo = dir.filePath(QStringLiteral("grande.xlsx"));
    {
        QFile antigo(arquivo);
        ASSERT_TRUE(antigo.open(QIODevice::WriteOnly));
        antigo.write("old");
    }
    Contagem demais(XlsxWriter::MaxSheetRows, false); // with the header, one row too many
    try {
        XlsxWriter::write(arquivo, demais, {}, {});
        ADD_FAILURE() << "no error";
    } catch (const plat::Exception& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("1048576 linhas")))
            << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QStringLiteral("1048575"))) << e.message().toStdString();
    }
    EXPECT_EQ(conteudo(arquivo), QByteArray("old"));
    EXPECT_EQ(arquivos(dir), QStringList{QStringLiteral("grande.xlsx")});

    // A full sheet is written whole.
    Contagem cheia(XlsxWriter::MaxSheetRows - 1, true);
    EXPECT_EQ(XlsxWriter::write(arquivo, cheia, {}, {}), XlsxWriter::MaxSheetRows - 1);
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral("-c"),
             QStringLiteral("import sys, zipfile; x = zipfile.ZipFile(sys.argv[1]).read("
                            "'xl/worksheets/sheet1.xml'); print(x[-400:].decode())"),
             arquivo});
    ASSERT_TRUE(p.waitForFinished(120000));
    const QString fim = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(fim.contains(QStringLiteral("<c r=\"A1048576\"><v>1048574</v></c>")))
        << fim.toStdString();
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
