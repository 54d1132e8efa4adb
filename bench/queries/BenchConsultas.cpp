// Times each computation of the reversal report on the host database the environment
// points at (PGHOST, PGPORT, ESTORNO_TEMPLATE_DB or the first argument) against its
// floor: one aggregate scan of the same document lines, measured in the same run.
//
// Two times per statement, medians of interleaved runs:
//   server  planning + execution on the server (EXPLAIN ANALYZE of the prepared statement,
//           rows not sent), which is what the SQL itself costs;
//   window  plat::db::Query::open() as the report window calls it, rows fetched.
// Beside them the parallel workers the server planned and launched for the statement (summed
// over its Gather nodes), and the machine's cores: a floor read by many workers and a
// statement read by one differ by the cores, not by their work. A computation whose statement
// takes figures read first (Relatorio::consultaFiguras) is timed with them: both statements'
// server time, and the window's reading of both; the workers are those of both plans.
//
//   bench_queries [database] [--empresa N] [--ano N] [--mes MM] [--vezes N] [--planos DIR]
//                 [--antes DIR] [--consulta NAME]
// --consulta NAME: only that computation (Qr_RelatorioSintetico, ...).
// --antes DIR: also the statements of an earlier tree's reports/estorno/sql folder (e.g. one
// written by git archive), each timed in turn with the library's and printed below it.
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Session.h"
#include "platform/querysource/PartFigures.h"
#include "reports/estorno/ConsultasEstorno.h"
#include "reports/estorno/LayoutsEstorno.h"
#include "reports/estorno/ListasEstorno.h"
#include "tests/support/SqlComValores.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextStream>
#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

// The floors: the group's lines of the year, read once and summed.
const char* const kGrupoEPeriodo = R"(
WITH grupo_cnpj AS NOT MATERIALIZED (
    SELECT t.codigo_empresa
      FROM brexo_fis.empresa e
      JOIN brexo_fis.empresa t ON NULLIF(TRIM(t.cgc), '') = NULLIF(TRIM(e.cgc), '')
     WHERE e.codigo_empresa = CAST(:CODIGO_EMPRESA AS numeric)
),
periodo AS NOT MATERIALIZED (
    SELECT make_timestamp(CAST(:ANO AS numeric)::integer, 1, 1, 0, 0, 0) AS inicio,
           make_timestamp(CAST(:ANO AS numeric)::integer, 12, 31, 0, 0, 0) AS fim
)
)";

const char* const kPisoDocumentos = R"(
SELECT (SELECT count(*) + sum(nsi.valor_contabil) + sum(nsi.valor_icms)
          FROM brexo_fis.v_nota_saida_icms nsi
          JOIN grupo_cnpj g ON g.codigo_empresa = nsi.codigo_empresa
         CROSS JOIN periodo p
         WHERE nsi.data_emissao BETWEEN p.inicio AND p.fim
            OR nsi.data_saida_entrada BETWEEN p.inicio AND p.fim)
     + (SELECT count(*) + sum(nei.valor_contabil) + sum(nei.valor_icms)
          FROM brexo_fis.v_nota_entrada_icms nei
          JOIN grupo_cnpj g ON g.codigo_empresa = nei.codigo_empresa
         CROSS JOIN periodo p
         WHERE nei.data_saida_entrada BETWEEN p.inicio AND p.fim) AS piso
)";

const char* const kPisoClassificadas = R"(
SELECT count(*) + sum(ec.valor_contabil) + sum(ec.escriturado) AS piso
  FROM brexo_fis.estorno_cred_prop_sai_benef ec
  JOIN grupo_cnpj g ON g.codigo_empresa = ec.codigo_empresa
 CROSS JOIN periodo p
 WHERE ec.data_saida_entrada BETWEEN p.inicio AND p.fim
)";

// The fair floors of the analytic computations: the same lines of the year read once, with
// the columns the report shows, and sorted into the report's order.
const char* const kOrdemDocumentos = R"(
SELECT *
  FROM (SELECT to_char(nsi.data_emissao, 'MM') AS mes, 0 AS tipo, nsi.documento, nsi.especie,
               nsi.serie, nsi.data_emissao, nsi.categoria, nsi.codigo_material,
               nsi.codigo_produto, nsi.descricao, nsi.valor_contabil, nsi.cst_icms, nsi.cfop,
               nsi.base_calculo_icms, nsi.aliquota_icms, nsi.aliquota_reducao_icms,
               nsi.valor_icms, nsi.codigo_empresa, nsi.sequencial_categoria_pedido,
               nsi.descricao_categoria_pedido, nsi.id_nota_fiscal, nsi.sequencial_item
          FROM brexo_fis.v_nota_saida_icms nsi
          JOIN grupo_cnpj g ON g.codigo_empresa = nsi.codigo_empresa
         CROSS JOIN periodo p
         WHERE nsi.data_emissao BETWEEN p.inicio AND p.fim
            OR nsi.data_saida_entrada BETWEEN p.inicio AND p.fim
        UNION ALL
        SELECT to_char(nei.data_saida_entrada, 'MM'), 2, nei.documento, nei.especie, nei.serie,
               nei.data_emissao, nei.categoria, nei.codigo_material, nei.codigo_produto,
               nei.descricao, nei.valor_contabil, nei.cst_icms, nei.cfop, nei.base_calculo_icms,
               nei.aliquota_icms, nei.aliquota_reducao_icms, nei.valor_icms, nei.codigo_empresa,
               nei.sequencial_categoria_entrada, nei.descricao_categoria_entrada,
               nei.id_nota_fiscal, nei.sequencial_item
          FROM brexo_fis.v_nota_entrada_icms nei
          JOIN grupo_cnpj g ON g.codigo_empresa = nei.codigo_empresa
         CROSS JOIN periodo p
         WHERE nei.data_saida_entrada BETWEEN p.inicio AND p.fim) linhas
 ORDER BY mes, tipo, data_emissao, id_nota_fiscal, descricao, sequencial_item
)";

const char* const kOrdemClassificadas = R"(
SELECT ec.*
  FROM brexo_fis.estorno_cred_prop_sai_benef ec
  JOIN grupo_cnpj g ON g.codigo_empresa = ec.codigo_empresa
 CROSS JOIN periodo p
 WHERE ec.data_saida_entrada BETWEEN p.inicio AND p.fim
 ORDER BY ec.mes, ec.tipo, ec.data_emissao, ec.id_nota_fiscal, ec.descricao,
          ec.id_estorno_cred_prop_sai_benef
)";

const char* const kPisoMemoria = R"(
SELECT count(*) + sum(m.credito) AS piso
  FROM brexo_fis.memoria_calc_imposto_estornar m
  JOIN grupo_cnpj g ON g.codigo_empresa = m.codigo_empresa
 CROSS JOIN periodo p
 WHERE m.ano = extract(year FROM p.inicio)
)";

struct Parametros {
    double empresa = 1;
    double ano = 2026;
    QString mes = QStringLiteral("00");
};

// Parallel workers of a plan: planned and launched, summed over its Gather nodes.
struct Trabalhadores {
    int planejados = 0;
    int lancados = 0;
};

void somarTrabalhadores(const QJsonObject& no, Trabalhadores& t) {
    t.planejados += no.value(QStringLiteral("Workers Planned")).toInt();
    t.lancados += no.value(QStringLiteral("Workers Launched")).toInt();
    for (const QJsonValue filho : no.value(QStringLiteral("Plans")).toArray())
        somarTrabalhadores(filho.toObject(), t);
}

// A computation's statement read from an earlier tree's SQL folder, its blocks put in place
// as the library puts its own (Estorno::linhasConsulta).
QStringList linhasDaArvore(const QString& pasta, const char* consulta) {
    const auto ler = [&](const QString& arquivo) {
        QFile f(pasta + QLatin1Char('/') + arquivo + QStringLiteral(".sql"));
        if (!f.open(QIODevice::ReadOnly))
            throw std::runtime_error("cannot read " + f.fileName().toStdString());
        QString texto = QString::fromUtf8(f.readAll());
        if (texto.endsWith(QLatin1Char('\n')))
            texto.chop(1);
        return texto.split(QLatin1Char('\n'));
    };
    static const QRegularExpression marca(QStringLiteral("^-- @bloco ([a-z_]+)(,?)$"));
    QStringList linhas;
    for (const QString& linha : ler(QString::fromLatin1(consulta))) {
        const QRegularExpressionMatch m = marca.match(linha);
        if (!m.hasMatch()) {
            linhas << linha;
            continue;
        }
        QStringList bloco = ler(QStringLiteral("blocos/") + m.captured(1));
        bloco.last() += m.captured(2);
        linhas << bloco;
    }
    return linhas;
}

double mediana(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

class Bancada {
public:
    Bancada(const QString& conexao, const Parametros& p) : m_conexao(conexao), m_p(p) {}

    // Planning and execution on the server, no rows sent; the plan goes to `plano`. With
    // figuras, the statement of the figures the statement takes, timed first.
    double servidor(const QStringList& linhas, QString* plano = nullptr,
                    Trabalhadores* trabalhadores = nullptr, const QStringList& figuras = {}) {
        // The values written in plan as the window's bound values do: the server plans
        // every execution of an unnamed statement for its values.
        const auto literal = [](QString texto) {
            return QLatin1Char('\'') + texto.replace(QLatin1Char('\''), QLatin1String("''")) +
                   QLatin1Char('\'');
        };
        QMap<QString, QString> valores{
            {QStringLiteral("CODIGO_EMPRESA"), QString::number(m_p.empresa)},
            {QStringLiteral("ANO"), QString::number(m_p.ano)},
            {QStringLiteral("MES"), literal(m_p.mes)},
            {QStringLiteral("APURACAO_MES"), QStringLiteral("'00'")}};
        double ms = 0;
        if (!figuras.isEmpty()) {
            ms += servidor(figuras, plano, trabalhadores);
            plat::db::Query q(nullptr, QStringLiteral("Data_Base"));
            q.setSql(linhas);
            vincular(q);
            lerFiguras(figuras, q);
            for (const QString& nome : q.paramNames())
                if (!valores.contains(nome))
                    valores.insert(nome, q.paramByName(nome).type() == plat::db::Param::Type::Null
                                             ? QStringLiteral("NULL")
                                             : literal(q.paramByName(nome).value().toString()));
        }
        const QString sql = sqlComValores(linhas.join(QLatin1Char('\n')), valores);
        QSqlQuery q(QSqlDatabase::database(m_conexao));
        executar(q, QStringLiteral("PREPARE bancada AS ") + sql);
        executar(q, QStringLiteral(
                        "EXPLAIN (ANALYZE, TIMING OFF, SUMMARY ON, FORMAT JSON) EXECUTE bancada"));
        q.next();
        const QJsonObject raiz =
            QJsonDocument::fromJson(q.value(0).toString().toUtf8()).array().at(0).toObject();
        if (trabalhadores)
            somarTrabalhadores(raiz.value(QStringLiteral("Plan")).toObject(), *trabalhadores);
        if (plano) {
            executar(q, QStringLiteral("EXPLAIN (ANALYZE, VERBOSE, BUFFERS) EXECUTE bancada"));
            while (q.next())
                *plano += q.value(0).toString() + QLatin1Char('\n');
        }
        executar(q, QStringLiteral("DEALLOCATE bancada"));
        return ms + raiz.value(QStringLiteral("Planning Time")).toDouble() +
               raiz.value(QStringLiteral("Execution Time")).toDouble();
    }

    // As the report window runs it: bound, its figures read first, opened, every row fetched.
    double janela(const QStringList& linhas, int* contagem, const QStringList& figuras = {}) {
        plat::db::Query q(nullptr, QStringLiteral("Data_Base"));
        q.setSql(linhas);
        vincular(q);
        QElapsedTimer t;
        t.start();
        if (!figuras.isEmpty())
            lerFiguras(figuras, q);
        q.open();
        const double ms = t.nsecsElapsed() / 1e6;
        *contagem = q.recordCount();
        return ms;
    }

private:
    void vincular(plat::db::Query& q) const {
        Estorno::vincularParametros(q, m_p.empresa, m_p.ano, m_p.mes);
    }
    // The figures statement read and its row bound into q, as the readers do.
    static void lerFiguras(const QStringList& figuras, plat::db::Query& q) {
        plat::db::Query f(nullptr, QStringLiteral("Data_Base"));
        f.setSql(figuras);
        f.setUnidirectional(true);
        plat::querysource::readFigures(f, q);
    }
    static void executar(QSqlQuery& q, const QString& sql) {
        if (!q.exec(sql))
            throw std::runtime_error(q.lastError().text().toStdString() + "\n" + sql.toStdString());
    }
    QString m_conexao;
    Parametros m_p;
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    Parametros p;
    int vezes = 5;
    QString planos;
    QString antes;
    QString somente;
    QString banco = qEnvironmentVariable("ESTORNO_TEMPLATE_DB", QStringLiteral("estorno_template"));
    for (int i = 0; i < args.size(); ++i) {
        const QString a = args[i];
        const QString valor = i + 1 < args.size() ? args[i + 1] : QString();
        if (a == QLatin1String("--empresa"))
            p.empresa = valor.toDouble(), ++i;
        else if (a == QLatin1String("--ano"))
            p.ano = valor.toDouble(), ++i;
        else if (a == QLatin1String("--mes"))
            p.mes = valor, ++i;
        else if (a == QLatin1String("--vezes"))
            vezes = std::max(1, valor.toInt()), ++i;
        else if (a == QLatin1String("--planos"))
            planos = valor, ++i;
        else if (a == QLatin1String("--antes"))
            antes = valor, ++i;
        else if (a == QLatin1String("--consulta"))
            somente = valor, ++i;
        else
            banco = a;
    }

    const QString conexao = QStringLiteral("bancada");
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), conexao);
    db.setHostName(qEnvironmentVariable("PGHOST"));
    db.setPort(qEnvironmentVariableIntValue("PGPORT"));
    db.setUserName(qEnvironmentVariable("PGUSER", QStringLiteral("postgres")));
    db.setDatabaseName(banco);
    db.setNumericalPrecisionPolicy(QSql::HighPrecision);
    if (!db.open()) {
        std::fprintf(stderr, "cannot connect to %s: %s\n", qPrintable(banco),
                     qPrintable(db.lastError().text()));
        return 1;
    }
    plat::db::Database dataBase;
    dataBase.setDatabaseName(QStringLiteral("Data_Base"));
    dataBase.attach(plat::db::Session::defaultSession().registerConnection(conexao));

    QSqlQuery contagem(db);
    contagem.exec(QStringLiteral("SELECT (SELECT count(*) FROM brexo_fis.item_nota_fiscal_saida), "
                                 "(SELECT count(*) FROM brexo_fis.item_nota_fiscal_entrada), "
                                 "(SELECT count(*) FROM brexo_fis.estorno_cred_prop_sai_benef)"));
    contagem.next();
    std::printf("Database %s: %s outgoing, %s incoming, %s classified lines; company %g, year %g, "
                "month %s\n",
                qPrintable(banco), qPrintable(contagem.value(0).toString()),
                qPrintable(contagem.value(1).toString()), qPrintable(contagem.value(2).toString()),
                p.empresa, p.ano, qPrintable(p.mes));
    QSqlQuery ajustes(db);
    ajustes.exec(QStringLiteral("SELECT current_setting('max_parallel_workers_per_gather'), "
                                "current_setting('max_parallel_workers')"));
    ajustes.next();
    std::printf("Cores: %u (this machine, the server's too); the server's "
                "max_parallel_workers_per_gather %s, max_parallel_workers %s\n",
                std::thread::hardware_concurrency(), qPrintable(ajustes.value(0).toString()),
                qPrintable(ajustes.value(1).toString()));
    std::printf("Medians of %d interleaved runs; ratio = computation / floor (one aggregate scan "
                "of the same lines); workers = planned/launched (computation, floor)\n\n",
                vezes);
    std::printf("%-38s %9s %10s %10s %7s %11s %11s %7s %11s %7s %8s %8s\n", "computation", "rows",
                "floor ms", "server ms", "ratio", "floor win", "window ms", "ratio", "sorted win",
                "ratio", "workers", "floor");

    const auto piso = [](const char* corpo) {
        return QString::fromUtf8(QByteArray(kGrupoEPeriodo) + corpo).split(QLatin1Char('\n'));
    };
    // The sorted floor (analytic computations only) is timed as the window reads it: the
    // rows fetched, since sending them is part of what it stands for.
    using Estorno::Forma;
    using Estorno::Tipo;
    struct Item {
        const Estorno::Relatorio& relatorio;
        QStringList piso;
        QStringList ordenado;
    } itens[] = {
        {Estorno::relatorio(Forma::Sintetico, Tipo::ConsumoProprio), piso(kPisoDocumentos), {}},
        {Estorno::relatorio(Forma::Analitico, Tipo::ConsumoProprio), piso(kPisoDocumentos),
         piso(kOrdemDocumentos)},
        {Estorno::relatorio(Forma::Sintetico, Tipo::EstornoCredito), piso(kPisoMemoria), {}},
        {Estorno::relatorio(Forma::Analitico, Tipo::EstornoCredito), piso(kPisoClassificadas),
         piso(kOrdemClassificadas)},
    };
    Bancada bancada(conexao, p);
    try {
        for (const Item& item : itens) {
            if (!somente.isEmpty() && somente != QLatin1String(item.relatorio.consulta))
                continue;
            // The library's statement, and the same computation of the earlier tree (--antes),
            // timed in turn with the floors, so that both see the same load.
            struct Versao {
                const char* nome;
                QStringList consulta;
                QStringList figuras; // the statement of the figures it takes, if any
                Trabalhadores trabalhadores;
                std::vector<double> servidor, janela;
                int linhas = 0;
            };
            const char* figuras = item.relatorio.consultaFiguras;
            std::vector<Versao> versoes;
            versoes.push_back({item.relatorio.consulta,
                               Estorno::linhasConsulta(item.relatorio.consulta),
                               figuras ? Estorno::linhasConsulta(figuras) : QStringList(),
                               {},
                               {},
                               {},
                               0});
            // an earlier tree's statement may take no figures
            if (!antes.isEmpty())
                versoes.push_back(
                    {"  before",
                     linhasDaArvore(antes, item.relatorio.consulta),
                     figuras && QFile::exists(antes + QLatin1Char('/') +
                                              QString::fromLatin1(figuras) + QStringLiteral(".sql"))
                         ? linhasDaArvore(antes, figuras)
                         : QStringList(),
                     {},
                     {},
                     {},
                     0});
            int linhasPiso = 0, linhasOrdenado = 0;
            // once to warm the caches, and the workers of each plan
            Trabalhadores tp;
            bancada.servidor(item.piso, nullptr, &tp);
            for (Versao& v : versoes)
                bancada.servidor(v.consulta, nullptr, &v.trabalhadores, v.figuras);
            std::vector<double> ps, pj, oj;
            for (int i = 0; i < vezes; ++i) {
                ps.push_back(bancada.servidor(item.piso));
                pj.push_back(bancada.janela(item.piso, &linhasPiso));
                if (!item.ordenado.isEmpty())
                    oj.push_back(bancada.janela(item.ordenado, &linhasOrdenado));
                for (Versao& v : versoes) {
                    v.servidor.push_back(bancada.servidor(v.consulta, nullptr, nullptr, v.figuras));
                    v.janela.push_back(bancada.janela(v.consulta, &v.linhas, v.figuras));
                }
            }
            const double p1 = mediana(ps), p2 = mediana(pj);
            const QByteArray trabalhadoresPiso =
                QStringLiteral("%1/%2").arg(tp.planejados).arg(tp.lancados).toLatin1();
            for (const Versao& v : versoes) {
                const double c1 = mediana(v.servidor), c2 = mediana(v.janela);
                const QByteArray trabalhadores = QStringLiteral("%1/%2")
                                                     .arg(v.trabalhadores.planejados)
                                                     .arg(v.trabalhadores.lancados)
                                                     .toLatin1();
                const QByteArray ordenado =
                    oj.empty() ? QByteArray("-") : QByteArray::number(mediana(oj), 'f', 1);
                const QByteArray razaoOrdenado =
                    oj.empty() ? QByteArray("-") : QByteArray::number(c2 / mediana(oj), 'f', 2);
                std::printf("%-38s %9d %10.1f %10.1f %7.2f %11.1f %11.1f %7.2f %11s %7s %8s %8s\n",
                            v.nome, v.linhas, p1, c1, c1 / p1, p2, c2, c2 / p2,
                            ordenado.constData(), razaoOrdenado.constData(),
                            trabalhadores.constData(), trabalhadoresPiso.constData());
            }
            std::fflush(stdout);
            if (!planos.isEmpty()) {
                QDir().mkpath(planos);
                QString plano, planoPiso;
                bancada.servidor(versoes.front().consulta, &plano, nullptr,
                                 versoes.front().figuras);
                bancada.servidor(item.piso, &planoPiso);
                QFile f(planos + QLatin1Char('/') + QString::fromLatin1(item.relatorio.consulta) +
                        QStringLiteral(".txt"));
                if (f.open(QIODevice::WriteOnly))
                    f.write((plano + QStringLiteral("\n-- floor\n") + planoPiso).toUtf8());
            }
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
