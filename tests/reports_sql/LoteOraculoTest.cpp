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

    // The batch tool as a user runs it; the CSV's rows when it wrote one.
    Desfecho lote(const Computacao& c, int empresa, const QString& mes, int ano) const {
        const QString csv = dir.filePath(QStringLiteral("saida.csv"));
        QFile::remove(csv);
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ESTORNO_SERVER_NAME"), pg->serverName());
        env.insert(QStringLiteral("ESTORNO_USER_NAME"), QStringLiteral("brexo_app"));
        // an installation file of its own, empty: the settings come from the environment
        const QString ini = dir.filePath(QStringLiteral("estorno.ini"));
        if (QFile f(ini); !f.exists() && f.open(QIODevice::WriteOnly))
            f.write("[database]\n");
        env.insert(QStringLiteral("ESTORNO_CONFIG"), ini);
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(ESTORNO_BATCH_PATH),
                {"--empresa", QString::number(empresa), "--ano", QString::number(ano), "--mes", mes,
                 "--tipo", QString::fromLatin1(c.tipo), "--forma", QString::fromLatin1(c.forma),
                 "--csv", csv});
        if (!p.waitForFinished(120000))
            return {-1, {}, QStringLiteral("the batch tool did not finish")};
        Desfecho d{p.exitCode(), {}, QString::fromUtf8(p.readAllStandardError())};
        if (d.codigo == 0 && QFile::exists(csv))
            d.linhas = lerCsv(csv);
        return d;
    }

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

TEST_F(LoteOraculo, CsvOfEveryComputationEqualsThePlainReading) {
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

} // namespace
