// The batch tool's --xlsx and --efd on the demo data: the spreadsheet against the CSV of
// the same run through a real reader, also when its rows go on past one sheet, and the E111
// file against an exact golden line whose value is the one the tool's own synthetic report
// prints for the month.
#include "tests/support/LeitorPlanilha.h"
#include "tests/support/PgTestDatabase.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct Resultado {
    int codigo;
    QString saida;
    QString erro;
};

// The spreadsheet's name of column n (1 is A, 27 is AA).
QString letras(int n) {
    QString s;
    for (; n > 0; n = (n - 1) / 26)
        s.prepend(QChar(u'A' + (n - 1) % 26));
    return s;
}

class ExportacaoLote : public ::testing::Test {
protected:
    static inline PgTestDatabase* pg = nullptr;
    QTemporaryDir dir;

    static void SetUpTestSuite() {
        pg = new PgTestDatabase;
        pg->execAdmin(QStringLiteral("CALL brexo_demo.gerar(600)"));
    }
    static void TearDownTestSuite() {
        delete pg;
        pg = nullptr;
    }
    // linhasPorFolha: the rows a spreadsheet sheet takes, header included (0: a sheet's whole).
    Resultado rodar(const QStringList& args, int linhasPorFolha = 0) {
        QProcess p;
        QProcessEnvironment env = pg->batchEnvironment(dir.path());
        if (linhasPorFolha > 0)
            env.insert(QStringLiteral("ESTORNO_TESTE_LINHAS_POR_FOLHA"),
                       QString::number(linhasPorFolha));
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(ESTORNO_BATCH_PATH), args);
        p.waitForFinished(300000);
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
                QString::fromUtf8(p.readAllStandardError())};
    }
    QString arquivo(const QString& nome) const { return dir.filePath(nome); }
    QByteArray conteudo(const QString& nome) const {
        QFile f(arquivo(nome));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<no file>");
    }
    // The month's figure the synthetic report prints under "ICMS a Estornar" or "Estorno":
    // its total line, for a one-month report.
    QString figuraDoRelatorio(const char* tipo, const char* mes) {
        const QString pdf = arquivo(QStringLiteral("s-%1-%2.pdf").arg(tipo, mes));
        const Resultado r = rodar({"--empresa", "1", "--ano", "2026", "--mes", mes, "--tipo", tipo,
                                   "--forma", "sintetico", "--pdf", pdf});
        EXPECT_EQ(r.codigo, 0) << r.erro.toStdString();
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        p.waitForFinished(60000);
        const QString total =
            QRegularExpression(QStringLiteral("^TOTAL +(.*)$"), QRegularExpression::MultilineOption)
                .match(QString::fromUtf8(p.readAllStandardOutput()))
                .captured(1);
        QStringList numeros;
        for (auto it = QRegularExpression(QStringLiteral("-?[0-9.]+,[0-9]{2}")).globalMatch(total);
             it.hasNext();)
            numeros << it.next().captured();
        const bool credito = qstrcmp(tipo, "credito") == 0;
        return numeros.value(credito ? 7 : 5);
    }
};

TEST_F(ExportacaoLote, SpreadsheetCellsEqualTheCsvOfTheSameRun) {
    const struct {
        const char* tipo;
        const char* forma;
        const char* mes;
        int colunas;
        const char* textoTipo;
        const char* textoForma;
        // columns with their number format
        std::map<QString, QString> formatos;
    } casos[] = {
        {"consumo",
         "analitico",
         "00",
         26,
         "Estornos Consumo Próprio",
         "Analítico",
         {{"VALOR_CONTABIL", "#,##0.00;-#,##0.00"},
          {"ALIQUOTA_ICMS", "#,##0.00\"%\";-#,##0.00\"%\""},
          {"ALIQUOTA_REDUCAO_ICMS", "#,##0.000\"%\";-#,##0.000\"%\""},
          {"FATOR", "#,##0.000\"%\";-#,##0.000\"%\""},
          {"ICMS_ESTORNAR", "#,##0.00;-#,##0.00"},
          {"DATA_EMISSAO", "dd/mm/yyyy hh:mm:ss"},
          {"ORDER_TIPO", "General"}}},
        {"consumo",
         "sintetico",
         "03",
         9,
         "Estornos Consumo Próprio",
         "Sintético",
         {{"CREDITO", "#,##0.00;-#,##0.00"}, {"FATOR", "#,##0.000\"%\";-#,##0.000\"%\""}}},
        {"credito",
         "sintetico",
         "00",
         14,
         "Estornos de Créditos Proporcional as Saídas Beneficiadas",
         "Sintético",
         {{"ESTORNO", "#,##0.00;-#,##0.00"},
          {"FATOR", "#,##0.00\"%\";-#,##0.00\"%\""},
          {"CODIGO_EMPRESA", "General"}}},
        {"credito",
         "analitico",
         "00",
         0,
         "Estornos de Créditos Proporcional as Saídas Beneficiadas",
         "Analítico",
         {{"VALOR_ICMS_ESTORNAR", "#,##0.00;-#,##0.00"}, {"DATA_EMISSAO", "dd/mm/yyyy hh:mm:ss"}}},
    };
    for (const auto& c : casos) {
        const std::string onde = std::string(c.tipo) + " " + c.forma + " " + c.mes;
        const QString base = QStringLiteral("%1-%2-%3").arg(c.tipo, c.forma, c.mes);
        const QStringList args{"--empresa", "1",      "--ano", "2026",    "--mes",
                               c.mes,       "--tipo", c.tipo,  "--forma", c.forma};
        const Resultado csv = rodar(QStringList(args) << "--csv" << arquivo(base + ".csv"));
        ASSERT_EQ(csv.codigo, 0) << onde << csv.erro.toStdString();
        const Resultado xlsx = rodar(QStringList(args) << "--xlsx" << arquivo(base + ".xlsx"));
        ASSERT_EQ(xlsx.codigo, 0) << onde << xlsx.erro.toStdString();

        const QList<QStringList> linhasCsv = lerCsv(arquivo(base + ".csv"));
        const QList<Folha> folhas = lerPlanilha(arquivo(base + ".xlsx"));
        ASSERT_EQ(folhas.size(), 2) << onde;
        const Folha& dados = folhas[0];
        const QStringList erros = diferencas(dados, linhasCsv);
        EXPECT_TRUE(erros.isEmpty()) << onde << ":\n" << erros.join('\n').toStdString();
        ASSERT_GT(linhasCsv.size(), 1) << onde;
        if (c.colunas) {
            EXPECT_EQ(linhasCsv[0].size(), c.colunas) << onde;
        }
        EXPECT_EQ(dados.congelado, QStringLiteral("A2")) << onde;
        EXPECT_EQ(
            dados.filtro,
            QStringLiteral("A1:%1%2").arg(letras(int(linhasCsv[0].size()))).arg(linhasCsv.size()))
            << onde;
        // Numbers are numbers in the report's formats; the month key stays text.
        for (const auto& [coluna, formato] : c.formatos) {
            const int col = int(linhasCsv[0].indexOf(coluna));
            ASSERT_GE(col, 0) << onde << " " << coluna.toStdString();
            for (int r = 1; r < dados.linhas.size(); ++r) {
                const Celula& celula = dados.linhas[r].value(col);
                if (celula.tipo == 0)
                    continue;
                EXPECT_EQ(celula.tipo, formato.startsWith(u'd') ? 'd' : 'n')
                    << onde << " " << coluna.toStdString() << " row " << r;
                EXPECT_EQ(celula.formato, formato) << onde << " " << coluna.toStdString();
                break;
            }
        }
        const int mes = int(linhasCsv[0].indexOf(QStringLiteral("MES")));
        EXPECT_EQ(dados.linhas[1].value(mes).tipo, 's') << onde;

        const Folha& p = folhas[1];
        EXPECT_EQ(p.nome, QStringLiteral("Parâmetros"));
        QMap<QString, Celula> parametros;
        for (int r = 1; r < p.linhas.size(); ++r)
            parametros.insert(p.linhas[r].value(0).texto, p.linhas[r].value(1));
        EXPECT_EQ(parametros.keys(),
                  QStringList({"Ano", "Empresa", "Forma", "Gerado em", "Mês", "Tipo", "Usuário"}))
            << onde;
        EXPECT_TRUE(parametros["Empresa"].texto.startsWith(QStringLiteral(" 01 - Indústria")))
            << parametros["Empresa"].texto.toStdString();
        EXPECT_EQ(parametros["Ano"].numero, 2026);
        EXPECT_EQ(parametros["Mês"].texto,
                  qstrcmp(c.mes, "00") == 0 ? QStringLiteral("<Todos>") : QStringLiteral("MARÇO"));
        EXPECT_EQ(parametros["Tipo"].texto, QString::fromUtf8(c.textoTipo));
        EXPECT_EQ(parametros["Forma"].texto, QString::fromUtf8(c.textoForma));
        EXPECT_EQ(parametros["Usuário"].texto, QStringLiteral("brexo_app"));
        EXPECT_EQ(parametros["Gerado em"].tipo, 'd');
    }
    // No temporary file left behind.
    for (const QString& f : QDir(dir.path()).entryList(QDir::Files | QDir::Hidden))
        EXPECT_FALSE(f.startsWith(u'.')) << f.toStdString();
}

// Rows past what a sheet holds go on on "Dados (2)", "Dados (3)"...: each sheet with the
// header, frozen under it and filtered over its own rows, and all of them together the
// rows of the CSV, in order. A sheet's size is made small for the test; the sizes are the
// ones at the edges: the rows fill the sheet exactly (no empty second sheet), one row too
// many (a second sheet of one row), and several sheets with a short last one.
TEST_F(ExportacaoLote, RowsPastASheetGoOnOnMoreSheetsAsTheCsvHasThem) {
    const QStringList args{"--empresa", "1",      "--ano",   "2026",    "--mes",
                           "00",        "--tipo", "consumo", "--forma", "analitico"};
    const Resultado csv = rodar(QStringList(args) << "--csv" << arquivo(QStringLiteral("a.csv")));
    ASSERT_EQ(csv.codigo, 0) << csv.erro.toStdString();
    const QList<QStringList> linhasCsv = lerCsv(arquivo(QStringLiteral("a.csv")));
    const int linhas = int(linhasCsv.size()) - 1;
    ASSERT_GE(linhas, 10) << "too few rows to spread over sheets";
    const QString ultimaColuna = letras(int(linhasCsv[0].size()));

    const struct {
        int limite; // rows of a sheet, header included
        int folhas; // "Dados" sheets expected
    } casos[] = {
        {linhas + 1, 1},
        {linhas, 2},
        {linhas / 3 + 1, linhas % (linhas / 3) == 0 ? 3 : 4},
    };
    for (const auto& c : casos) {
        const std::string onde = "limite " + std::to_string(c.limite);
        const QString xlsx = arquivo(QStringLiteral("a-%1.xlsx").arg(c.limite));
        const Resultado r = rodar(QStringList(args) << "--xlsx" << xlsx, c.limite);
        ASSERT_EQ(r.codigo, 0) << onde << r.erro.toStdString();
        const QList<Folha> folhas = lerPlanilha(xlsx);
        ASSERT_EQ(folhas.size(), c.folhas + 1) << onde;

        Folha todas; // the data sheets' rows under the first header
        todas.linhas << folhas[0].linhas.value(0);
        for (int f = 0; f < c.folhas; ++f) {
            const Folha& folha = folhas[f];
            const std::string qual = onde + ", " + folha.nome.toStdString();
            EXPECT_EQ(folha.nome,
                      f == 0 ? QStringLiteral("Dados") : QStringLiteral("Dados (%1)").arg(f + 1))
                << qual;
            ASSERT_FALSE(folha.linhas.isEmpty()) << qual;
            QStringList cabecalho;
            for (const Celula& celula : folha.linhas[0])
                cabecalho << celula.texto;
            EXPECT_EQ(cabecalho, linhasCsv[0]) << qual;
            // every sheet full but the last, which has at least one row
            const qsizetype esperadas = f + 1 < c.folhas ? c.limite : 0;
            if (esperadas) {
                EXPECT_EQ(folha.linhas.size(), esperadas) << qual;
            } else {
                EXPECT_GE(folha.linhas.size(), 2) << qual;
                EXPECT_LE(folha.linhas.size(), c.limite) << qual;
            }
            EXPECT_EQ(folha.congelado, QStringLiteral("A2")) << qual;
            EXPECT_EQ(folha.filtro,
                      QStringLiteral("A1:%1%2").arg(ultimaColuna).arg(folha.linhas.size()))
                << qual;
            todas.linhas << folha.linhas.mid(1);
        }
        const QStringList erros = diferencas(todas, linhasCsv);
        EXPECT_TRUE(erros.isEmpty()) << onde << ":\n" << erros.join('\n').toStdString();
        EXPECT_EQ(folhas.last().nome, QStringLiteral("Parâmetros")) << onde;
        // nothing but the spreadsheets and the CSV in the folder
        EXPECT_EQ(QDir(dir.path())
                      .entryList(QDir::Files | QDir::Hidden)
                      .filter(QRegularExpression(QStringLiteral("^\\."))),
                  QStringList())
            << onde;
    }
}

TEST_F(ExportacaoLote, E111OfTheDemoCompanyIsTheGoldenLine) {
    const struct {
        const char* tipo;
        const char* codigo;
        const char* descricao;
    } casos[] = {
        {"consumo", "SP019998", "DEMONSTRAÇÃO - Estorno de crédito - consumo próprio 10/2026"},
        {"credito", "SP019999", "DEMONSTRAÇÃO - Estorno de crédito - saídas beneficiadas 10/2026"},
    };
    for (const auto& c : casos) {
        const QString figura = figuraDoRelatorio(c.tipo, "10");
        ASSERT_FALSE(figura.isEmpty()) << c.tipo;
        QString valor = figura;
        valor.remove(u'.');
        const QString nome = QStringLiteral("e111-%1.txt").arg(c.tipo);
        const Resultado r = rodar({"--empresa", "1", "--ano", "2026", "--mes", "10", "--tipo",
                                   c.tipo, "--efd", arquivo(nome)});
        ASSERT_EQ(r.codigo, 0) << r.erro.toStdString();
        const QByteArray esperado =
            QStringLiteral("|E111|%1|%2|%3|\r\n")
                .arg(QString::fromLatin1(c.codigo), QString::fromUtf8(c.descricao), valor)
                .toLatin1();
        EXPECT_EQ(conteudo(nome), esperado);
        EXPECT_TRUE(r.saida.contains(arquivo(nome))) << r.saida.toStdString();
        EXPECT_TRUE(r.saida.contains(QStringLiteral("VL_ESTORNOS_CRED do E110: ") + valor))
            << r.saida.toStdString();
    }
}

TEST_F(ExportacaoLote, E111WithoutALineOrWithBadArguments) {
    const struct {
        QStringList args;
        int codigo;
        const char* mensagem; // in the error output
    } casos[] = {
        // December has no apportionment run: zero, nothing to reverse; in June the returns
        // exceed the booked credit
        {{"--empresa", "1", "--mes", "12", "--tipo", "credito"}, 3, "zero"},
        {{"--empresa", "1", "--mes", "06", "--tipo", "consumo"}, 3, "negativo"},
        // company 3 has no code configured; 99 does not exist
        {{"--empresa", "3", "--mes", "03", "--tipo", "consumo"}, 1, "empresa 3"},
        {{"--empresa", "99", "--mes", "03", "--tipo", "consumo"}, 2, "empresa 99"},
        // the EFD is monthly
        {{"--empresa", "1", "--mes", "00", "--tipo", "consumo"}, 2, "mensal"},
        {{"--empresa", "1", "--tipo", "consumo"}, 2, "mensal"},
        {{"--empresa", "1", "--mes", "03", "--tipo", "consumo", "--forma", "sintetico"},
         2,
         "--forma"},
        {{"--empresa", "1", "--mes", "03", "--tipo", "consumo", "--csv", "x.csv"}, 2, "--csv"},
    };
    int n = 0;
    for (const auto& c : casos) {
        const QString nome = QStringLiteral("sem-%1.txt").arg(++n);
        const Resultado r = rodar(QStringList(c.args) << "--ano"
                                                      << "2026"
                                                      << "--efd" << arquivo(nome));
        EXPECT_EQ(r.codigo, c.codigo) << c.args.join(' ').toStdString() << r.erro.toStdString();
        EXPECT_TRUE(r.erro.contains(QString::fromUtf8(c.mensagem)))
            << c.args.join(' ').toStdString() << ": " << r.erro.toStdString();
        EXPECT_FALSE(QFile::exists(arquivo(nome))) << c.args.join(' ').toStdString();
    }
    // A spreadsheet with another output is one output too many.
    const Resultado duas =
        rodar({"--empresa", "1", "--ano", "2026", "--tipo", "consumo", "--forma", "sintetico",
               "--csv", arquivo("a.csv"), "--xlsx", arquivo("a.xlsx")});
    EXPECT_EQ(duas.codigo, 2);
    EXPECT_FALSE(QFile::exists(arquivo("a.xlsx")));
}

} // namespace
