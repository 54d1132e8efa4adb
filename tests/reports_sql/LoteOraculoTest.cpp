// The batch tool's CSV of every computation against the plain readings of the rules
// (oraculos/*.sql) on random host data with the shapes the host may hold: repeated register
// and rule rows, dates at the midnights when daylight saving began and in the hour repeated
// when it ended. The readings' rows are the server's own text (psql), so nothing of the
// library's database layer stands between them and the comparison.
#include "tests/reports_sql/ConsultasTeste.h"
#include "tests/support/LeitorPlanilha.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

namespace {

struct Computacao {
    const char* tipo;
    const char* forma;
    const char* oraculo;
};

const Computacao kComputacoes[] = {
    {"consumo", "sintetico", "Qr_RelatorioSintetico"},
    {"consumo", "analitico", "Qr_RelatorioAnalitico"},
    {"credito", "sintetico", "Qr_RelatorioSinteticoEstornoCredito"},
    {"credito", "analitico", "Qr_RelatorioAnaliticoEstornoCredito"},
};

// The midnights when Brazil's daylight saving began: local times that did not exist.
const QStringList kMeiasNoitesSaltadas = {"2014-10-19 00:00:00", "2015-10-18 00:00:00",
                                          "2016-10-16 00:00:00", "2017-10-15 00:00:00",
                                          "2018-11-04 00:00:00"};

// What a run gave: its rows (header first) or how it failed.
struct Desfecho {
    int codigo = 0;
    QList<QStringList> linhas;
    QString erro;
};

class LoteOraculo : public ::testing::Test {
protected:
    static inline PgTestDatabase* pg = nullptr;
    QTemporaryDir dir;

    static void SetUpTestSuite() {
        pg = new PgTestDatabase;
        QFile f(QStringLiteral(CONSULTAS_TESTE_DIR "/aleatorio.sql"));
        if (!f.open(QIODevice::ReadOnly))
            throw std::runtime_error("cannot read aleatorio.sql");
        pg->execAdmin(QString::fromUtf8(f.readAll()));
        pg->execAdmin(QStringLiteral("SELECT teste.gerar_aleatorio(0.57, 1500)"));
        // the tool's login may see every company (the tool checks it before anything runs)
        pg->execAdmin(
            QStringLiteral("INSERT INTO brexo.usuario_empresa (usuario, codigo_empresa) "
                           "SELECT DISTINCT 'brexo_app', codigo_empresa FROM brexo_fis.empresa "
                           "ON CONFLICT DO NOTHING"));
    }
    static void TearDownTestSuite() {
        delete pg;
        pg = nullptr;
    }

    // The batch tool as a user runs it: its exit code and what it wrote on standard error.
    static Desfecho rodar(const QStringList& args, const QTemporaryDir& pasta) {
        QProcess p;
        p.setProcessEnvironment(pg->batchEnvironment(pasta.path()));
        p.start(QStringLiteral(ESTORNO_BATCH_PATH), args);
        if (!p.waitForFinished(120000))
            return {-1, {}, QStringLiteral("the batch tool did not finish")};
        return {p.exitCode(), {}, QString::fromUtf8(p.readAllStandardError())};
    }

    // The batch tool's CSV of a computation; its rows when it wrote one.
    Desfecho lote(const Computacao& c, int empresa, const QString& mes, int ano) const {
        const QString csv = dir.filePath(QStringLiteral("saida.csv"));
        QFile::remove(csv);
        Desfecho d = rodar({"--empresa", QString::number(empresa), "--ano", QString::number(ano),
                            "--mes", mes, "--tipo", QString::fromLatin1(c.tipo), "--forma",
                            QString::fromLatin1(c.forma), "--csv", csv},
                           dir);
        if (d.codigo == 0 && QFile::exists(csv))
            d.linhas = lerCsv(csv);
        return d;
    }

    void compararCsvComLeituras() const;

    // The plain reading run by psql: every value as the server writes it, null as "".
    static Desfecho leitura(const Computacao& c, int empresa, const QString& mes, int ano) {
        const QChar campo(0x1f), registro(0x1e), nulo(0x01);
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PGCLIENTENCODING"), QStringLiteral("UTF8"));
        env.insert(QStringLiteral("PGOPTIONS"), QStringLiteral("-c datestyle=ISO"));
        p.setProcessEnvironment(env);
        QStringList args{"-X", "-q", "-A", "-v", "ON_ERROR_STOP=1", "-P", "footer=off"};
        args << "-P" << QStringLiteral("null=") + nulo << "-F" << QString(campo) << "-R"
             << QString(registro);
        args << "-v" << QStringLiteral("CODIGO_EMPRESA=%1").arg(empresa) << "-v"
             << QStringLiteral("ANO=%1").arg(ano) << "-v" << QStringLiteral("MES='%1'").arg(mes);
        args << "-h" << PgTestDatabase::host() << "-p" << QString::number(PgTestDatabase::port())
             << "-U"
             << "postgres"
             << "-d" << pg->name() << "-f"
             << QStringLiteral(CONSULTAS_TESTE_DIR "/oraculos/%1.sql")
                    .arg(QString::fromLatin1(c.oraculo));
        p.start(QStringLiteral("psql"), args);
        if (!p.waitForFinished(120000))
            return {-1, {}, QStringLiteral("psql did not finish")};
        Desfecho d{p.exitCode(), {}, QString::fromUtf8(p.readAllStandardError())};
        QString saida = QString::fromUtf8(p.readAllStandardOutput());
        if (saida.endsWith(QLatin1Char('\n')))
            saida.chop(1);
        for (const QString& r : saida.split(registro, Qt::SkipEmptyParts)) {
            QStringList valores = r.split(campo);
            for (QString& v : valores)
                if (v == nulo)
                    v.clear();
            d.linhas << valores;
        }
        return d;
    }
};

void LoteOraculo::compararCsvComLeituras() const {
    struct Parametros {
        int empresa;
        const char* mes;
        int ano;
    } parametros[] = {
        {1, "00", 2026}, {2, "03", 2026}, {1, "00", 2014}, {2, "00", 2015}, {3, "10", 2016},
        {7, "00", 2017}, {1, "02", 2018}, {1, "11", 2018}, {8, "00", 2026}, // listed twice in the
                                                                            // company register:
                                                                            // refused
    };
    int saltadas = 0;
    for (const Computacao& c : kComputacoes) {
        for (const Parametros& p : parametros) {
            const QString mes = QString::fromLatin1(p.mes);
            const std::string contexto = std::string(c.tipo) + " " + c.forma + ", company " +
                                         std::to_string(p.empresa) + ", month " + p.mes +
                                         ", year " + std::to_string(p.ano);
            const Desfecho esperado = leitura(c, p.empresa, mes, p.ano);
            const Desfecho obtido = lote(c, p.empresa, mes, p.ano);
            if (esperado.codigo != 0) {
                // the server refused the reading: the tool reports a database error
                EXPECT_EQ(obtido.codigo, 1) << contexto << "\n" << obtido.erro.toStdString();
                EXPECT_TRUE(obtido.erro.contains(QLatin1String("erro no banco de dados")))
                    << contexto << "\n"
                    << obtido.erro.toStdString();
                continue;
            }
            ASSERT_FALSE(esperado.linhas.isEmpty()) << contexto << ": no header from psql";
            if (esperado.linhas.size() == 1) {
                EXPECT_EQ(obtido.codigo, 3) << contexto << ": no rows, no report";
                continue;
            }
            ASSERT_EQ(obtido.codigo, 0) << contexto << "\n" << obtido.erro.toStdString();
            ASSERT_EQ(obtido.linhas.size(), esperado.linhas.size()) << contexto;
            EXPECT_EQ(obtido.linhas[0].join(',').toStdString(),
                      esperado.linhas[0].join(',').toStdString())
                << contexto;
            const int data = esperado.linhas[0].indexOf(QStringLiteral("DATA_EMISSAO"));
            for (int i = 1; i < esperado.linhas.size(); ++i)
                if (data >= 0 && kMeiasNoitesSaltadas.contains(esperado.linhas[i][data]))
                    ++saltadas;
            for (int i = 1; i < esperado.linhas.size(); ++i) {
                QStringList a, b;
                for (const QString& v : obtido.linhas[i])
                    a << numeroCanonico(v);
                for (const QString& v : esperado.linhas[i])
                    b << numeroCanonico(v);
                if (a != b) {
                    ADD_FAILURE() << contexto << ": row " << i
                                  << " differs\n  CSV:     " << a.join(',').toStdString()
                                  << "\n  reading: " << b.join(',').toStdString();
                    break;
                }
            }
        }
    }
    // the data reached the dates they are made for
    EXPECT_GT(saltadas, 0);
}

TEST_F(LoteOraculo, CsvOfEveryComputationEqualsThePlainReading) {
    compararCsvComLeituras();
}

// Another maker's host keeps only what the contract lists (views as tables, no ids, no
// columns beyond the listed ones, none of our indexes): every output of the batch tool
// still shows what the plain readings give.
class LoteOraculoContrato : public LoteOraculo {
protected:
    static void SetUpTestSuite() {
        LoteOraculo::SetUpTestSuite();
        reduzirAoContrato(*pg);
        pg->execAdmin(QStringLiteral(
            "INSERT INTO brexo_fis.estorno_ajuste_apuracao (codigo_empresa, tipo, cod_aj_apur, "
            "descr_compl_aj) VALUES (1, 'CONSUMO', 'SP010001', 'Estorno consumo proprio'), "
            "(1, 'CREDITO', 'SP010002', 'Estorno saidas beneficiadas')"));
    }
};

TEST_F(LoteOraculoContrato, CsvOfEveryComputationEqualsThePlainReading) {
    compararCsvComLeituras();
}

TEST_F(LoteOraculoContrato, SpreadsheetPdfAndE111ShowThePlainReadings) {
    const struct {
        int empresa;
        const char* mes;
        int ano;
    } parametros[] = {{1, "00", 2026}, {2, "03", 2026}, {1, "00", 2014}, {7, "00", 2017}};
    for (const Computacao& c : kComputacoes) {
        for (const auto& p : parametros) {
            const QString mes = QString::fromLatin1(p.mes);
            const std::string contexto = std::string(c.tipo) + " " + c.forma + ", company " +
                                         std::to_string(p.empresa) + ", month " + p.mes +
                                         ", year " + std::to_string(p.ano);
            const Desfecho esperado = leitura(c, p.empresa, mes, p.ano);
            ASSERT_EQ(esperado.codigo, 0) << contexto << esperado.erro.toStdString();
            const QStringList args{"--empresa", QString::number(p.empresa),
                                   "--ano",     QString::number(p.ano),
                                   "--mes",     mes,
                                   "--tipo",    QString::fromLatin1(c.tipo),
                                   "--forma",   QString::fromLatin1(c.forma)};
            const int semDados = esperado.linhas.size() == 1 ? 3 : 0;

            const QString xlsx = dir.filePath(QStringLiteral("saida.xlsx"));
            QFile::remove(xlsx);
            const Desfecho planilha = rodar(QStringList{args} << "--xlsx" << xlsx, dir);
            ASSERT_EQ(planilha.codigo, semDados) << contexto << planilha.erro.toStdString();
            if (semDados == 0) {
                const QList<Folha> folhas = lerPlanilha(xlsx);
                ASSERT_FALSE(folhas.isEmpty()) << contexto;
                EXPECT_EQ(diferencas(folhas.first(), esperado.linhas).join('\n').toStdString(), "")
                    << contexto;
            }

            // the PDF reads a year month by month: every document of the reading is there
            const QString pdf = dir.filePath(QStringLiteral("saida.pdf"));
            QFile::remove(pdf);
            const Desfecho impresso = rodar(QStringList{args} << "--pdf" << pdf, dir);
            ASSERT_EQ(impresso.codigo, semDados) << contexto << impresso.erro.toStdString();
            if (semDados == 0) {
                QProcess texto;
                texto.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
                texto.waitForFinished();
                const QString paginas = QString::fromUtf8(texto.readAllStandardOutput());
                const int documento = esperado.linhas[0].indexOf(QStringLiteral("DOCUMENTO"));
                const int nome = esperado.linhas[0].indexOf(QStringLiteral("MES_EXTENSO"));
                for (int i = 1; i < esperado.linhas.size(); ++i) {
                    const QString& valor = esperado.linhas[i][documento >= 0 ? documento : nome];
                    EXPECT_TRUE(paginas.contains(valor.trimmed()))
                        << contexto << ": " << valor.toStdString() << " not printed";
                }
            }
        }
    }

    // the E111 line of a month is its synthetic reversal, to the cent
    for (const Computacao& c : {kComputacoes[0], kComputacoes[2]}) {
        for (const char* mes : {"01", "03", "07", "12"}) {
            const std::string contexto = std::string(c.tipo) + ", month " + mes;
            const Desfecho esperado = leitura(c, 1, QString::fromLatin1(mes), 2026);
            ASSERT_EQ(esperado.codigo, 0) << contexto;
            const int coluna = esperado.linhas[0].indexOf(
                QString::fromLatin1(qstrcmp(c.tipo, "consumo") == 0 ? "ICMS_ESTORNAR" : "ESTORNO"));
            ASSERT_GE(coluna, 0);
            QString soma = QStringLiteral("0");
            for (int i = 1; i < esperado.linhas.size(); ++i)
                soma += QStringLiteral(" + ") + (esperado.linhas[i][coluna].isEmpty()
                                                     ? QStringLiteral("0")
                                                     : esperado.linhas[i][coluna]);
            const QString valor =
                pg->scalar(QStringLiteral("SELECT replace(round(%1, 2)::text, '.', ',')").arg(soma))
                    .toString();
            const QString efd = dir.filePath(QStringLiteral("e111.txt"));
            QFile::remove(efd);
            const Desfecho linha =
                rodar({"--empresa", "1", "--ano", "2026", "--mes", QString::fromLatin1(mes),
                       "--tipo", QString::fromLatin1(c.tipo), "--efd", efd},
                      dir);
            if (valor == QLatin1String("0,00") || valor.startsWith(QLatin1Char('-'))) {
                EXPECT_EQ(linha.codigo, 3) << contexto << linha.erro.toStdString();
                continue;
            }
            ASSERT_EQ(linha.codigo, 0) << contexto << linha.erro.toStdString();
            QFile f(efd);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << contexto;
            const QString conteudo = QString::fromLatin1(f.readAll());
            EXPECT_TRUE(conteudo.endsWith(QStringLiteral("|") + valor + QStringLiteral("|\r\n")))
                << contexto << ": " << conteudo.toStdString() << " expected "
                << valor.toStdString();
        }
    }
}

} // namespace

namespace {

// A month runs from its first day at midnight up to, not including, the first day of the
// next: a line in the last second of the last day counts in its month, one at midnight of
// the 1st in the next. Also where São Paulo's clocks changed at that midnight: on
// 1 November 1966 daylight saving began (00:00 did not exist there), on 1 March 1967 it
// ended (the last hour of 28 February came twice). The batch tool shows it in every output.
class UltimoDiaLote : public ::testing::Test {
protected:
    static inline PgTestDatabase* pg = nullptr;
    QTemporaryDir dir;

    static void SetUpTestSuite() {
        pg = new PgTestDatabase;
        QFile f(QStringLiteral(CONSULTAS_TESTE_DIR "/cadastro.sql"));
        if (!f.open(QIODevice::ReadOnly))
            throw std::runtime_error("cannot read cadastro.sql");
        pg->execAdmin(QString::fromUtf8(f.readAll()));
        // teste.saida / teste.entrada: id, company, issue, exit or entry, category, material,
        // (UF,) value, base, ICMS. Category 10 is billing, 20 own consumption, entry category
        // 50 the booked credit.
        pg->execAdmin(QStringLiteral(R"(
SELECT teste.saida(1, 1, '2026-03-31 23:59:59', '2026-03-31 23:59:59', 10, 100, 'SP', 300, 300, 54);
SELECT teste.saida(2, 1, '2026-03-31 23:59:59', '2026-03-31 23:59:59', 20, 100, 'SP', 60, 60, 10.8);
SELECT teste.entrada(101, 1, '2026-03-31 23:59:59', '2026-03-31 23:59:59', 50, 300, 1000, 1000, 100);
SELECT teste.saida(3, 1, '2026-04-01 00:00:00', '2026-04-01 00:00:00', 10, 100, 'SP', 1000, 1000, 180);
SELECT teste.entrada(102, 1, '2026-04-01 00:00:00', '2026-04-01 00:00:00', 50, 300, 500, 500, 50);
SELECT teste.saida(11, 1, '1966-10-31 23:59:59', '1966-10-31 23:59:59', 10, 100, 'SP', 500, 500, 90);
SELECT teste.saida(12, 1, '1966-10-31 23:59:59', '1966-10-31 23:59:59', 20, 100, 'SP', 100, 100, 18);
SELECT teste.entrada(111, 1, '1966-10-31 23:59:59', '1966-10-31 23:59:59', 50, 300, 400, 400, 40);
SELECT teste.saida(13, 1, '1966-11-01 00:00:00', '1966-11-01 00:00:00', 10, 100, 'SP', 700, 700, 126);
SELECT teste.entrada(112, 1, '1966-11-01 00:00:00', '1966-11-01 00:00:00', 50, 300, 700, 700, 70);
SELECT teste.saida(21, 1, '1967-02-28 23:59:59', '1967-02-28 23:59:59', 10, 100, 'SP', 800, 800, 144);
SELECT teste.saida(22, 1, '1967-02-28 23:59:59', '1967-02-28 23:59:59', 20, 100, 'SP', 200, 200, 36);
SELECT teste.entrada(121, 1, '1967-02-28 23:30:00', '1967-02-28 23:30:00', 50, 300, 160, 160, 16);
SELECT teste.saida(23, 1, '1967-03-01 00:00:00', '1967-03-01 00:00:00', 10, 100, 'SP', 900, 900, 162);
SELECT teste.classificada(1, 2026, '03', 0, 31, '2026-03-31 23:59:59', '2026-03-31 23:59:59', 100);
SELECT teste.classificada(1, 2026, '04', 0, 32, '2026-04-01 00:00:00', '2026-04-01 00:00:00', 200);
INSERT INTO brexo.usuario_empresa (usuario, codigo_empresa) VALUES ('brexo_app', 1)
    ON CONFLICT DO NOTHING;
INSERT INTO brexo_fis.estorno_ajuste_apuracao (codigo_empresa, tipo, cod_aj_apur, descr_compl_aj)
VALUES (1, 'CONSUMO', 'SP010001', 'Estorno consumo proprio');
)"));
    }
    static void TearDownTestSuite() {
        delete pg;
        pg = nullptr;
    }

    int rodar(const QStringList& args, QString* erro = nullptr) const {
        QProcess p;
        p.setProcessEnvironment(pg->batchEnvironment(dir.path()));
        p.start(QStringLiteral(ESTORNO_BATCH_PATH), args);
        p.waitForFinished(120000);
        if (erro)
            *erro = QString::fromUtf8(p.readAllStandardError());
        return p.exitCode();
    }

    // A CSV of the tool for one month: the rows, header first.
    QList<QStringList> csv(const char* tipo, const char* forma, int ano, const char* mes) const {
        const QString arquivo = dir.filePath(QStringLiteral("mes.csv"));
        QFile::remove(arquivo);
        QString erro;
        const int codigo = rodar({"--empresa", "1", "--ano", QString::number(ano), "--mes",
                                  QString::fromLatin1(mes), "--tipo", QString::fromLatin1(tipo),
                                  "--forma", QString::fromLatin1(forma), "--csv", arquivo},
                                 &erro);
        EXPECT_EQ(codigo, 0) << tipo << " " << forma << " " << ano << "/" << mes << "\n"
                             << erro.toStdString();
        return codigo == 0 ? lerCsv(arquivo) : QList<QStringList>{};
    }
};

QStringList coluna(const QList<QStringList>& linhas, const char* nome) {
    QStringList valores;
    const int c = linhas.value(0).indexOf(QString::fromLatin1(nome));
    for (int i = 1; i < linhas.size() && c >= 0; ++i)
        valores << numeroCanonico(linhas[i][c]);
    return valores;
}

TEST_F(UltimoDiaLote, TheWholeLastDayCountsInItsMonth) {
    const struct {
        int ano;
        const char* mes;
        const char* faturamento; // billing of the month (synthetic)
        QStringList documentos;  // the month's lines (analytic)
        const char* e111;        // the month's E111 value, or none (nothing to reverse)
    } casos[] = {
        {2026, "03", "300", {"1", "2", "101"}, "20,00"},
        {2026, "04", "1000", {"3", "102"}, nullptr},
        {1966, "10", "500", {"11", "12", "111"}, "8,00"},
        {1966, "11", "700", {"13", "112"}, nullptr},
        {1967, "02", "800", {"21", "22", "121"}, "4,00"},
        {1967, "03", "900", {"23"}, nullptr},
    };
    for (const auto& c : casos) {
        const std::string contexto = std::to_string(c.ano) + "/" + c.mes;
        EXPECT_EQ(coluna(csv("consumo", "sintetico", c.ano, c.mes), "FATURAMENTO"),
                  QStringList{QString::fromLatin1(c.faturamento)})
            << contexto;
        QStringList documentos = coluna(csv("consumo", "analitico", c.ano, c.mes), "DOCUMENTO");
        documentos.removeDuplicates();
        documentos.sort();
        QStringList esperados = c.documentos;
        esperados.sort();
        EXPECT_EQ(documentos, esperados) << contexto;

        const QString efd = dir.filePath(QStringLiteral("e111.txt"));
        QFile::remove(efd);
        QString erro;
        const int codigo = rodar({"--empresa", "1", "--ano", QString::number(c.ano), "--mes",
                                  QString::fromLatin1(c.mes), "--tipo", "consumo", "--efd", efd},
                                 &erro);
        if (!c.e111) {
            EXPECT_EQ(codigo, 3) << contexto << erro.toStdString();
            continue;
        }
        ASSERT_EQ(codigo, 0) << contexto << erro.toStdString();
        QFile f(efd);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_TRUE(QString::fromLatin1(f.readAll())
                        .endsWith(QStringLiteral("|%1|\r\n").arg(QString::fromLatin1(c.e111))))
            << contexto;
    }

    // the classified lines by their exit or entry date
    EXPECT_EQ(coluna(csv("credito", "analitico", 2026, "03"), "ID_NOTA_FISCAL"),
              QStringList{QStringLiteral("31")});
    EXPECT_EQ(coluna(csv("credito", "analitico", 2026, "04"), "ID_NOTA_FISCAL"),
              QStringList{QStringLiteral("32")});

    // a year read month by month for the PDF: each line under its own month
    const QString pdf = dir.filePath(QStringLiteral("ano.pdf"));
    QString erro;
    ASSERT_EQ(rodar({"--empresa", "1", "--ano", "1966", "--mes", "00", "--tipo", "consumo",
                     "--forma", "analitico", "--pdf", pdf},
                    &erro),
              0)
        << erro.toStdString();
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    p.waitForFinished();
    const QString texto = QString::fromUtf8(p.readAllStandardOutput());
    const qsizetype outubro = texto.indexOf(QStringLiteral("OUTUBRO"));
    const qsizetype ultimo = texto.indexOf(QStringLiteral("31/10/1966"));
    const qsizetype novembro = texto.indexOf(QStringLiteral("NOVEMBRO"));
    const qsizetype primeiro = texto.indexOf(QStringLiteral("01/11/1966"));
    EXPECT_TRUE(outubro >= 0 && outubro < ultimo && ultimo < novembro && novembro < primeiro)
        << texto.toStdString();
}

} // namespace
