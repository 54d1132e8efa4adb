// The report's queries against plain readings of their rules (oraculos/*.sql) on random
// data and on the demo data; their result columns; what the demo data show.
#include "tests/reports_sql/ConsultasTeste.h"

#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/querysource/PartFigures.h"
#include "platform/querysource/QueryPartsSource.h"
#include "platform/report/DataPipeline.h"
#include "platform/report/Element.h"
#include "platform/report/RowSource.h"
#include "reports/estorno/LayoutsEstorno.h"
#include "reports/estorno/ListasEstorno.h"
#include "session/ContratoHost.h"
#include "tests/support/SqlComValores.h"

#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <algorithm>

namespace {

QStringList oraculo(const Estorno::Relatorio& relatorio) {
    QFile f(QStringLiteral(CONSULTAS_TESTE_DIR "/oraculos/%1.sql")
                .arg(QString::fromLatin1(relatorio.consulta)));
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error(std::string("missing plain reading of ") + relatorio.consulta);
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
}

QString linhaCanonica(const QStringList& linha) {
    QStringList l;
    for (const QString& v : linha)
        l << numeroCanonico(v);
    return l.join(QLatin1Char('|'));
}

// Same rows (numbers compared as numbers) in the same sequence: every statement orders its
// rows completely (the rule's keys, then every other column shown).
void esperarIguais(const Tabela& rapida, const Tabela& simples, const std::string& contexto) {
    ASSERT_EQ(rapida.colunas.join(", ").toStdString(), simples.colunas.join(", ").toStdString())
        << contexto;
    EXPECT_EQ(rapida.linhas.size(), simples.linhas.size()) << contexto;
    QStringList a, b;
    for (const QStringList& l : rapida.linhas)
        a << linhaCanonica(l);
    for (const QStringList& l : simples.linhas)
        b << linhaCanonica(l);
    QStringList sa = a, sb = b;
    std::sort(sa.begin(), sa.end());
    std::sort(sb.begin(), sb.end());
    for (int i = 0; i < std::min(sa.size(), sb.size()); ++i)
        if (sa[i] != sb[i]) {
            ADD_FAILURE() << contexto << ": first differing row\n  query:   " << sa[i].toStdString()
                          << "\n  reading: " << sb[i].toStdString();
            return;
        }
    for (int i = 0; i < std::min(a.size(), b.size()); ++i)
        if (a[i] != b[i]) {
            ADD_FAILURE() << contexto << ": order differs at row " << i
                          << "\n  query:   " << a[i].toStdString()
                          << "\n  reading: " << b[i].toStdString();
            return;
        }
}

// A statement's rows, or the server's code of the error that refused it.
struct Desfecho {
    Tabela tabela;
    std::optional<QString> erro;
};

struct Parametros {
    double empresa;
    std::optional<QString> mes;
    double ano;
};

const Parametros kParametros[] = {
    {1, QStringLiteral("00"), 2026},
    {2, QStringLiteral("03"), 2026},
    {3, QStringLiteral("12"), 2026},
    {4, QStringLiteral("00"), 2026},
    {7, std::nullopt, 2026},
    {1, QStringLiteral("12"), 2025},
    {3, QStringLiteral(""), 2027},
    // the years of daylight saving: lines at the midnights it began and in the hour
    // repeated when it ended
    {1, QStringLiteral("00"), 2014},
    {2, QStringLiteral("00"), 2015},
    {3, QStringLiteral("10"), 2016},
    {1, QStringLiteral("02"), 2017},
    {7, QStringLiteral("00"), 2017},
    {2, QStringLiteral("11"), 2018},
    {1, QStringLiteral("00"), 2018},
    // a chosen company listed twice: both refuse it
    {8, QStringLiteral("00"), 2026},
};

// Companies and years whose analytic reports are read month by month.
const struct {
    double empresa;
    double ano;
} kAnosPorMeses[] = {{1, 2026}, {4, 2026}, {7, 2026}, {1, 2014}, {2, 2015}, {1, 2018}};

class Oraculo : public ConsultasTeste {
protected:
    // A demo large enough to plan in parallel, with parallel plans made free (and the extra
    // settings given) for the database, so that only a statement itself keeps them serial.
    void demoComParalelosDeGraca(std::initializer_list<const char*> mais = {}) const {
        admin(QStringLiteral("CALL brexo_demo.gerar(20000)"));
        admin(QStringLiteral("ANALYZE"));
        QList<const char*> ajustes{"parallel_setup_cost = 0", "parallel_tuple_cost = 0",
                                   "min_parallel_table_scan_size = 0",
                                   "min_parallel_index_scan_size = 0"};
        ajustes.append(QList<const char*>(mais));
        for (const char* ajuste : ajustes)
            admin(QStringLiteral("ALTER DATABASE %1 SET %2").arg(pg.name(), QLatin1String(ajuste)));
    }

    Desfecho desfecho(const QStringList& sql, double empresa, const std::optional<QString>& mes,
                      double ano, const QStringList& figuras = {}) const {
        try {
            return {executar(sql, empresa, mes, ano, figuras), std::nullopt};
        } catch (const plat::db::EDatabaseError& e) {
            return {{}, e.nativeCode()};
        }
    }

    // The report's statement and the plain reading: the same rows in the same order, or the
    // same refusal.
    void compararComLeitura(const Estorno::Relatorio& relatorio, const Parametros& p,
                            const std::string& dados) const {
        const std::string contexto = std::string(relatorio.consulta) + ", " + dados + ", company " +
                                     std::to_string(int(p.empresa)) + ", month " +
                                     (p.mes ? p.mes->toStdString() : "null") + ", year " +
                                     std::to_string(int(p.ano));
        const Desfecho rapida =
            desfecho(Estorno::linhasConsulta(relatorio.consulta), p.empresa, p.mes, p.ano,
                     relatorio.consultaFiguras ? Estorno::linhasConsulta(relatorio.consultaFiguras)
                                               : QStringList());
        const Desfecho literal = desfecho(oraculo(relatorio), p.empresa, p.mes, p.ano);
        EXPECT_EQ(rapida.erro.value_or(QStringLiteral("no error")).toStdString(),
                  literal.erro.value_or(QStringLiteral("no error")).toStdString())
            << contexto;
        if (!rapida.erro && !literal.erro)
            esperarIguais(rapida.tabela, literal.tabela, contexto);
        // every date reaches the workstation, also a midnight its zone skipped
        if (!rapida.erro && rapida.tabela.colunas.contains(QStringLiteral("DATA_EMISSAO"))) {
            EXPECT_TRUE(rapida.tabela.linhasCom("DATA_EMISSAO", "").isEmpty()) << contexto;
        }
    }

    // A whole year of an analytic computation read month by month, as the window and the
    // batch tool's PDF read it, taking each row when the server has sent it: the rows, in
    // order, are the year statement's. The window first reads the short statement of the
    // first month's first rows, which the month's rows then complete: the same rows again.
    // Returns how many rows that statement gave.
    int compararLeituraPorMeses(const Estorno::Relatorio& relatorio, double empresa, double ano,
                                const std::string& dados) const {
        const std::string contexto = std::string(relatorio.consulta) + ", " + dados + ", company " +
                                     std::to_string(int(empresa)) + ", year " +
                                     std::to_string(int(ano));
        const Tabela doAno = executar(relatorio, empresa, QStringLiteral("00"), ano);
        const Estorno::Leitura partes = Estorno::leituraPorPartes(relatorio, QStringLiteral("00"));
        EXPECT_EQ(partes.valores.size(), 12);
        int iniciais = 0;
        for (const bool comInicio : {false, true}) {
            const std::string caso = contexto + (comInicio ? ", after its lead" : "");
            plat::db::Query q(nullptr, QStringLiteral("Data_Base"));
            q.setSql(Estorno::linhasConsulta(relatorio.consulta));
            q.setUnidirectional(true);
            Estorno::vincularParametros(q, empresa, ano, QStringLiteral("00"));
            plat::db::Query inicio(nullptr, QStringLiteral("Data_Base"));
            auto meses = std::make_unique<plat::querysource::QueryPartsSource>(&q, partes.parametro,
                                                                               partes.valores);
            if (comInicio) {
                inicio.setSql(Estorno::linhasConsulta(partes.inicio.toLatin1().constData()));
                inicio.setUnidirectional(true);
                Estorno::vincularParametros(inicio, empresa, ano, QStringLiteral("00"));
                meses->setLead(&inicio, partes.colunasTardias);
            }
            const auto figuras = Estorno::consultaDeFiguras(relatorio);
            if (figuras)
                meses->setFigures(figuras.get());
            plat::querysource::QueryPartsSource* fonte = meses.get();
            fonte->open();
            EXPECT_EQ(fonte->atEnd(), doAno.linhas.isEmpty()) << caso;
            EXPECT_EQ(fonte->fieldNames(), doAno.colunas) << caso;
            if (comInicio)
                iniciais += fonte->earlyRows();
            plat::report::DataPipeline linhas(QStringLiteral("ppDBPipeline"));
            linhas.setSource(std::move(meses));
            linhas.open();
            // only what the server has sent, as the preview reads between pages
            while (!linhas.allRowsRead())
                if (linhas.readAvailable(5) == 0)
                    linhas.fetch(linhas.rowCount(), 100);
            EXPECT_EQ(fonte->part(), 11) << caso;
            EXPECT_EQ(linhas.rowCount(), doAno.linhas.size()) << caso;
            for (int r = 0; r < std::min(int(doAno.linhas.size()), linhas.rowCount()); ++r) {
                QStringList linha;
                for (int c = 0; c < linhas.fieldNames().size(); ++c) {
                    const QVariant v = linhas.valueAt(r, c);
                    linha << (v.isNull() ? QStringLiteral("NULL")
                              : v.metaType().id() == QMetaType::QDateTime
                                  ? v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                                  : v.toString());
                }
                if (linha != doAno.linhas[r] || !linhas.rowComplete(r)) {
                    ADD_FAILURE() << caso << ": row " << r
                                  << " differs\n  months: " << linha.join('|').toStdString()
                                  << "\n  year:   " << doAno.linhas[r].join('|').toStdString();
                    break;
                }
            }
        }
        return iniciais;
    }
};

TEST_F(Oraculo, QueriesEqualThePlainReadingsOnRandomData) {
    carregar(QStringLiteral("aleatorio.sql"));
    for (const double semente : {0.11, 0.42, 0.73, -0.35}) {
        admin(QStringLiteral("SELECT teste.gerar_aleatorio(%1, 800)").arg(semente));
        // the data hold the shapes they are made for
        EXPECT_TRUE(pg.scalar(QStringLiteral(R"(
SELECT (SELECT count(*) FROM brexo_fis.v_nota_saida_icms
         WHERE data_emissao IN ('2014-10-19', '2015-10-18', '2016-10-16', '2017-10-15',
                                '2018-11-04')) > 0
   AND (SELECT count(*) FROM brexo_fis.v_nota_saida_icms
         WHERE data_emissao::time >= '23:00' AND data_emissao::date IN
               ('2014-02-15', '2015-02-21', '2016-02-20', '2017-02-18', '2018-02-17')) > 0
   AND (SELECT count(*) FROM brexo_fis.estorno_cred_prop_sai_benef
         WHERE data_saida_entrada = date_trunc('month', data_saida_entrada)) > 0
   AND (SELECT count(*) > count(DISTINCT uf) FROM brexo_mat.estado)
   AND (SELECT count(*) > count(DISTINCT codigo_material) FROM brexo_mat.material)
   AND (SELECT count(*) > count(DISTINCT codigo_produto) FROM brexo_ven.produto)
   AND (SELECT count(*) > count(DISTINCT sequencial_item_grupo_icms) FROM brexo_ven.item_grupo_icms)
   AND (SELECT count(*) > count(DISTINCT id_estorno_cat_devolucao)
          FROM brexo_fis.estorno_categoria_devolucao)
   AND EXISTS (SELECT 1 FROM brexo_mat.material m
                WHERE NOT EXISTS (SELECT 1 FROM brexo_ven.produto p
                                   WHERE p.codigo_material = m.codigo_material))
   AND EXISTS (SELECT 1 FROM brexo_fis.nota_fiscal_saida WHERE situacao_nfe IS NULL)
   AND EXISTS (SELECT 1 FROM brexo_fis.item_nota_fiscal_saida WHERE valor_icms IS NULL))"))
                        .toBool())
            << "seed " << semente;
        for (const Estorno::Relatorio& relatorio : Estorno::relatorios())
            for (const Parametros& p : kParametros)
                compararComLeitura(relatorio, p, "seed " + std::to_string(semente));
    }
}

// The window reads a whole year of an analytic computation month by month, taking each
// row when the server has sent it: the rows, in order, are the year statement's, also for
// lines on the first and last days of months and on the midnights daylight saving moved.
TEST_F(Oraculo, AYearReadMonthByMonthGivesTheYearsRowsInOrder) {
    carregar(QStringLiteral("aleatorio.sql"));
    for (const double semente : {0.11, -0.35}) {
        admin(QStringLiteral("SELECT teste.gerar_aleatorio(%1, 800)").arg(semente));
        for (const Estorno::Relatorio* relatorio : {&kAnalitico, &kAnaliticoCredito}) {
            int iniciais = 0;
            for (const auto& p : kAnosPorMeses)
                iniciais += compararLeituraPorMeses(*relatorio, p.empresa, p.ano,
                                                    "seed " + std::to_string(semente));
            // the lead statements gave rows to check
            EXPECT_GT(iniciais, 0) << relatorio->consulta << ", seed " << semente;
        }
    }
}

// The credit reversal's first rows are read without the companies' month figures, which
// order lines alike in every other key but stored in different years: the first rows stop
// before such lines rather than guess their order. Here the first day (issued in April 2000,
// the first month's name, the first kind) has one document, then one stored in two years
// whose figures put the larger amount first.
TEST_F(Oraculo, TheFirstRowsStopBeforeLinesTheCompaniesFiguresOrder) {
    carregar(QStringLiteral("aleatorio.sql"));
    admin(QStringLiteral("SELECT teste.gerar_aleatorio(0.11, 800)"));
    admin(QStringLiteral(R"(
INSERT INTO brexo_fis.estorno_cred_prop_sai_benef
       (codigo_empresa, ano, mes, tipo, id_nota_fiscal, documento, especie, serie, data_emissao,
        data_saida_entrada, categoria, sequencial_categoria_pedido, descricao_categoria_pedido,
        codigo_material, codigo_produto, descricao, cst_icms, cfop, valor_contabil,
        base_calculo_icms, aliquota_icms, aliquota_reducao_icms, valor_icms, escriturado,
        devolucao, consumo_proprio, faturamento)
VALUES (1, 2026, '01', 0, 990001, 990001, 'NFE', '1', '2000-04-01 08:00', '2026-01-15', 1, 1,
        'Pedido 1', 1, 1, 'Arroz', '000', 5101, 10, 10, 18, 0, 1.80, 1.80, 0, 0, 0),
       (1, 2026, '01', 0, 990002, 990002, 'NFE', '1', '2000-04-01 09:00', '2026-01-15', 1, 1,
        'Pedido 1', 1, 1, 'Arroz', '000', 5101, 30, 30, 18, 0, 5.40, 5.40, 0, 0, 0),
       (1, 2025, '01', 0, 990002, 990002, 'NFE', '1', '2000-04-01 09:00', '2026-01-15', 1, 1,
        'Pedido 1', 1, 1, 'Arroz', '000', 5101, 20, 20, 18, 0, 3.60, 3.60, 0, 1000000, 0))"));
    EXPECT_EQ(compararLeituraPorMeses(kAnaliticoCredito, 1, 2026, "twins of two stored years"), 1);
}

// Another maker's host keeps only what the contract lists: its views may be tables, its
// tables have no ids, no columns beyond the listed ones and none of our indexes. The report's
// statements, and a year read month by month, still equal the plain readings there.
class OraculoContrato : public Oraculo, public ::testing::WithParamInterface<double> {};

TEST_P(OraculoContrato, QueriesEqualThePlainReadingsOnAContractOnlyHost) {
    const double semente = GetParam();
    carregar(QStringLiteral("aleatorio.sql"));
    admin(QStringLiteral("SELECT teste.gerar_aleatorio(%1, 800)").arg(semente));
    reduzirAoContrato(pg);
    // without the indexes the plug-in's migrations recommend: the statements must not need them
    for (const ContratoHost::Objeto& o : ContratoHost::objetos()) {
        const QString indices =
            o.tipo == ContratoHost::Tipo::Funcao
                ? QString()
                : pg.scalarAdmin(QStringLiteral("SELECT string_agg('DROP INDEX ' || "
                                                "indexrelid::regclass::text, ';') FROM pg_index "
                                                "WHERE indrelid = '%1'::regclass")
                                     .arg(o.nome))
                      .toString();
        if (!indices.isEmpty())
            admin(indices);
    }

    // the host is what the list says, and nothing more
    for (const ContratoHost::Objeto& o : ContratoHost::objetos()) {
        if (o.tipo == ContratoHost::Tipo::Funcao) {
            EXPECT_TRUE(
                pg.scalarAdmin(QStringLiteral("SELECT to_regprocedure('%1(%2)') IS NOT NULL")
                                   .arg(o.nome, o.argumentos))
                    .toBool())
                << o.nome.toStdString();
            continue;
        }
        const QStringList colunas =
            pg.scalarAdmin(QStringLiteral("SELECT string_agg(attname, ' ' ORDER BY attnum) FROM "
                                          "pg_attribute WHERE attrelid = '%1'::regclass AND "
                                          "attnum > 0 AND NOT attisdropped")
                               .arg(o.nome))
                .toString()
                .split(QLatin1Char(' '));
        EXPECT_EQ(colunas, o.colunas) << o.nome.toStdString();
        EXPECT_EQ(pg.scalarAdmin(QStringLiteral("SELECT count(*) FROM pg_index WHERE indrelid = "
                                                "'%1'::regclass")
                                     .arg(o.nome))
                      .toInt(),
                  0)
            << o.nome.toStdString();
    }
    EXPECT_GT(pg.scalar(QStringLiteral("SELECT count(*) FROM brexo_fis.v_nota_saida_icms")).toInt(),
              0);

    const std::string dados = "contract-only host, seed " + std::to_string(semente);
    for (const Estorno::Relatorio& relatorio : Estorno::relatorios())
        for (const Parametros& p : kParametros)
            compararComLeitura(relatorio, p, dados);
    for (const Estorno::Relatorio* relatorio : {&kAnalitico, &kAnaliticoCredito})
        for (const auto& p : kAnosPorMeses)
            compararLeituraPorMeses(*relatorio, p.empresa, p.ano, dados);
}

INSTANTIATE_TEST_SUITE_P(Sementes, OraculoContrato, ::testing::Values(0.11, -0.35));

// Whether a plan node, or one below it, reads the table named or is of the kind named.
bool planoTem(const QJsonObject& no, const QString& chave, const QString& valor) {
    if (no.value(chave).toString() == valor)
        return true;
    for (const QJsonValue filho : no.value(QStringLiteral("Plans")).toArray())
        if (planoTem(filho.toObject(), chave, valor))
            return true;
    return false;
}

// The plan's root node of an EXPLAIN (FORMAT JSON).
QJsonObject raizDoPlano(const QString& plano) {
    return QJsonDocument::fromJson(plano.toUtf8())
        .array()
        .at(0)
        .toObject()
        .value(QStringLiteral("Plan"))
        .toObject();
}

// Whether parallel workers (below a Gather or Gather Merge) both read the outgoing lines and
// join them to the chosen months.
bool trabalhadoresJuntamMeses(const QJsonObject& no) {
    const QString tipo = no.value(QStringLiteral("Node Type")).toString();
    if ((tipo == QLatin1String("Gather") || tipo == QLatin1String("Gather Merge")) &&
        planoTem(no, QStringLiteral("Relation Name"), QStringLiteral("nota_fiscal_saida")) &&
        planoTem(no, QStringLiteral("Node Type"), QStringLiteral("Values Scan")))
        return true;
    for (const QJsonValue filho : no.value(QStringLiteral("Plans")).toArray())
        if (trabalhadoresJuntamMeses(filho.toObject()))
            return true;
    return false;
}

// The own-consumption statements leave nothing where the lines are read that the server keeps
// in its leader (a materialized CTE, an init plan in the query level that reads them): with
// parallel plans made free, the workers read the lines and join them to the chosen months
// (the calendar's VALUES); a materialized calendar would be joined in the leader. The plan is
// the database owner's, whom row-level security spares.
TEST_F(Oraculo, OwnConsumptionLinesAreJoinedToTheirMonthsByParallelWorkers) {
    demoComParalelosDeGraca();
    for (const Estorno::Relatorio* relatorio : {&kSintetico, &kAnalitico}) {
        for (const char* mes : {"'00'", "'03'"}) {
            const QString plano =
                pg.scalarAdmin(
                      QStringLiteral("EXPLAIN (FORMAT JSON) ") +
                      sqlComValores(
                          Estorno::linhasConsulta(relatorio->consulta).join(QLatin1Char('\n')),
                          {{QStringLiteral("CODIGO_EMPRESA"), QStringLiteral("1")},
                           {QStringLiteral("ANO"), QStringLiteral("2026")},
                           {QStringLiteral("MES"), QLatin1String(mes)}}))
                    .toString();
            const QJsonObject raiz = raizDoPlano(plano);
            EXPECT_TRUE(trabalhadoresJuntamMeses(raiz))
                << relatorio->consulta << ", month " << mes << "\n"
                << plano.toStdString();
        }
    }
}

// Whether parallel workers, below a Gather or Gather Merge that launched some, read the
// classified lines; the workers planned and launched are added to the counts.
bool trabalhadoresLeemClassificadas(const QJsonObject& no, int& planejados, int& lancados) {
    const QString tipo = no.value(QStringLiteral("Node Type")).toString();
    if ((tipo == QLatin1String("Gather") || tipo == QLatin1String("Gather Merge")) &&
        planoTem(no, QStringLiteral("Relation Name"),
                 QStringLiteral("estorno_cred_prop_sai_benef"))) {
        planejados += no.value(QStringLiteral("Workers Planned")).toInt();
        lancados += no.value(QStringLiteral("Workers Launched")).toInt();
        return true;
    }
    bool algum = false;
    for (const QJsonValue filho : no.value(QStringLiteral("Plans")).toArray())
        algum = trabalhadoresLeemClassificadas(filho.toObject(), planejados, lancados) || algum;
    return algum;
}

// The analytic credit reversal calls no parallel-unsafe function of the host: the averages
// come from a statement of their own and are bound into it, so parallel workers read its
// lines (whole year and a stored month as the window reads it), with the same rows as the
// plain reading (the oracle tests above). The plan is the database owner's. The few lines of
// a small demo are found by index in any plan: the lines are read whole here, so that only
// the statement itself could keep them from the workers.
TEST_F(Oraculo, CreditReversalLinesAreReadByParallelWorkers) {
    demoComParalelosDeGraca({"enable_indexscan = off", "enable_bitmapscan = off"});
    for (const char* apuracao : {"00", "03"}) {
        plat::db::Query q(nullptr, QStringLiteral("Data_Base"));
        q.setSql(Estorno::linhasConsulta(kAnaliticoCredito.consulta));
        Estorno::vincularParametros(q, 1, 2026, QStringLiteral("00"));
        q.paramByName(QStringLiteral("APURACAO_MES")).setAsString(QString::fromLatin1(apuracao));
        plat::querysource::readFigures(*Estorno::consultaDeFiguras(kAnaliticoCredito), q);
        // the bound values written in, as the server plans a bound statement for them
        QMap<QString, QString> valores;
        for (const QString& nome : q.paramNames()) {
            const plat::db::Param& p = q.paramByName(nome);
            valores.insert(nome, p.type() == plat::db::Param::Type::Null
                                     ? QStringLiteral("NULL")
                                     : QLatin1Char('\'') +
                                           p.value().toString().replace(QLatin1Char('\''),
                                                                        QLatin1String("''")) +
                                           QLatin1Char('\''));
        }
        EXPECT_NE(valores.value(QStringLiteral("MEDIAS_EMPRESA")), QStringLiteral("NULL"));
        const QString plano =
            pg.scalarAdmin(QStringLiteral("EXPLAIN (ANALYZE, FORMAT JSON) ") +
                           sqlComValores(q.sql().join(QLatin1Char('\n')), valores))
                .toString();
        const QJsonObject raiz = raizDoPlano(plano);
        int planejados = 0, lancados = 0;
        EXPECT_TRUE(trabalhadoresLeemClassificadas(raiz, planejados, lancados))
            << "stored month " << apuracao << "\n"
            << plano.toStdString();
        EXPECT_GT(planejados, 0) << "stored month " << apuracao;
        EXPECT_GT(lancados, 0) << "stored month " << apuracao;
        EXPECT_FALSE(plano.contains(QStringLiteral("media_creditos_proporcional")));
    }
}

TEST_F(Oraculo, ResultColumnsAndTheirTypes) {
    carregar(QStringLiteral("cadastro.sql"));
    struct Caso {
        const Estorno::Relatorio& relatorio;
        QStringList colunas;
    } casos[] = {
        {kSintetico,
         {"MES text", "MES_EXTENSO text", "CONSUMO_PROPRIO numeric", "FATURAMENTO numeric",
          "ESCRITURADO numeric", "DEVOLUCAO numeric", "CREDITO numeric", "FATOR numeric",
          "ICMS_ESTORNAR numeric"}},
        {kAnalitico,
         {"MES text",
          "MES_EXTENSO text",
          "TIPO text",
          "ORDER_TIPO numeric",
          "DOCUMENTO numeric",
          "ESPECIE character varying",
          "SERIE character varying",
          "DATA_EMISSAO timestamp without time zone",
          "CATEGORIA numeric",
          "CODIGO_MATERIAL numeric",
          "CODIGO_PRODUTO numeric",
          "DESCRICAO_PRODUTO character varying",
          "VALOR_CONTABIL numeric",
          "CST_ICMS character varying",
          "CFOP numeric",
          "BASE_CALCULO_ICMS numeric",
          "ALIQUOTA_ICMS numeric",
          "ALIQUOTA_REDUCAO_ICMS numeric",
          "VALOR_ICMS numeric",
          "CODIGO_EMPRESA numeric",
          "SEQUENCIAL_CATEGORIA_PEDIDO numeric",
          "DESCRICAO_CATEGORIA_PEDIDO character varying",
          "ID_NOTA_FISCAL numeric",
          "CREDITO numeric",
          "FATOR numeric",
          "ICMS_ESTORNAR numeric"}},
        {kSinteticoCredito,
         {"CODIGO_EMPRESA numeric", "MES character varying", "ANO numeric", "MES_EXTENSO text",
          "SAIDA_BENEFICIADAS numeric", "MEDIA_SAIDAS numeric", "SAIDA_SEM_RETORNO numeric",
          "MEDIA_SEM_RETORNO numeric", "ESCRITURADO numeric", "DEVOLUCAO numeric",
          "CREDITO numeric", "FATOR numeric", "ESTORNO numeric", "CREDITO_APROPRIADO numeric"}},
        {kAnaliticoCredito,
         {"CODIGO_EMPRESA numeric",
          "MES character varying",
          "MES_EXTENSO text",
          "TIPO text",
          "ORDER_TIPO numeric",
          "DOCUMENTO numeric",
          "ESPECIE character varying",
          "SERIE character varying",
          "DATA_EMISSAO timestamp without time zone",
          "CATEGORIA numeric",
          "CODIGO_MATERIAL numeric",
          "CODIGO_PRODUTO numeric",
          "DESCRICAO_PRODUTO character varying",
          "VALOR_CONTABIL numeric",
          "CST_ICMS character varying",
          "CFOP numeric",
          "BASE_CALCULO_ICMS numeric",
          "ALIQUOTA_ICMS numeric",
          "ALIQUOTA_REDUCAO_ICMS numeric",
          "VALOR_ICMS numeric",
          "VALOR_ICMS_ESTORNAR numeric",
          "SEQUENCIAL_CATEGORIA_PEDIDO numeric",
          "DESCRICAO_CATEGORIA_PEDIDO character varying",
          "ID_NOTA_FISCAL numeric",
          "SAIDA_BENEFICIADAS numeric",
          "MEDIA_SAIDAS numeric",
          "SAIDA_SEM_RETORNO numeric",
          "MEDIA_SEM_RETORNO numeric",
          "ESCRITURADO numeric",
          "DEVOLUCAO numeric",
          "CREDITO numeric",
          "FATOR numeric",
          "ICMS_ESTORNAR numeric",
          "CREDITO_APROPRIADO numeric"}},
    };
    static const QRegularExpression precisao(QStringLiteral("\\([0-9, ]+\\)"));
    for (const Caso& caso : casos) {
        QStringList obtidas = colunasETipos(caso.relatorio);
        for (QString& c : obtidas)
            c.remove(precisao);
        EXPECT_EQ(obtidas.join(", ").toStdString(), caso.colunas.join(", ").toStdString())
            << caso.relatorio.consulta;
        // what the report window's layouts read by name
        const Tabela t = executar(caso.relatorio, 1, QStringLiteral("00"));
        QStringList nomes;
        for (const QString& c : caso.colunas)
            nomes << c.section(QLatin1Char(' '), 0, 0);
        EXPECT_EQ(t.colunas.join(", ").toStdString(), nomes.join(", ").toStdString());
    }
}

// Every report of the table: its layout prints only columns its computation gives, and the
// header fill finds the elements it writes.
TEST_F(Oraculo, EachReportsLayoutReadsWhatItsComputationGives) {
    carregar(QStringLiteral("cadastro.sql"));
    for (const Estorno::Relatorio& relatorio : Estorno::relatorios()) {
        const std::string nome = relatorio.consulta;
        EXPECT_EQ(&Estorno::relatorio(relatorio.forma, relatorio.tipo), &relatorio) << nome;
        const Tabela t = executar(relatorio, 1, QStringLiteral("00"));
        auto layout = relatorio.criarLayout();
        QStringList lidos;
        for (plat::report::Element* e : layout->allElements()) {
            if (auto* texto = dynamic_cast<plat::report::DBText*>(e))
                lidos << texto->fieldName;
            else if (auto* soma = dynamic_cast<plat::report::DBCalc*>(e))
                lidos << soma->fieldName;
        }
        for (const auto& grupo : layout->groups())
            lidos << grupo->breakField;
        EXPECT_GE(lidos.size(), 8) << nome;
        for (const QString& campo : lidos)
            EXPECT_TRUE(t.colunas.contains(campo)) << nome << " prints " << campo.toStdString();
        EXPECT_NO_THROW(Estorno::preencherCabecalho(relatorio, *layout, QStringLiteral(" 01 - X"),
                                                    QStringLiteral("2026"),
                                                    QStringLiteral("<Todos>")))
            << nome;
    }
}

// The demo data: what the companies look like, and that every report shows true figures.
TEST_F(Oraculo, DemoDataShowTheCasesAndAgreeWithThePlainReadings) {
    admin(QStringLiteral("CALL brexo_demo.gerar(3000)"));

    EXPECT_EQ(pg.scalar(QStringLiteral(
                            "SELECT string_agg(codigo_empresa || ':' || COALESCE(NULLIF(TRIM(cgc), "
                            "''), '-'), ' ' ORDER BY codigo_empresa) FROM brexo_fis.empresa"))
                  .toString(),
              QStringLiteral("1:11.222.333/0001-81 2:11.222.333/0001-81 3:44.555.666/0001-81 4:- "
                             "125:77.888.999/0001-81"));
    EXPECT_EQ(pg.scalar(QStringLiteral("SELECT count(*) FROM brexo_fis.empresa WHERE "
                                       "brexo.permissao_empresa(codigo_empresa) = 1"))
                  .toInt(),
              5);
    EXPECT_TRUE(
        pg.scalar(QStringLiteral("SELECT brexo.tem_permissao('print', 'F_REstornoConsumoProprio')"))
            .toBool());
    const QImage logo = QImage::fromData(
        pg.scalar(QStringLiteral("SELECT logotipo FROM brexo_fis.empresa WHERE codigo_empresa = 1"))
            .toByteArray(),
        "BMP");
    EXPECT_EQ(logo.size(), QSize(128, 50));

    for (const Estorno::Relatorio& relatorio : Estorno::relatorios())
        for (const double empresa : {1.0, 3.0, 125.0})
            esperarIguais(executar(relatorio, empresa, QStringLiteral("00")),
                          executar(oraculo(relatorio), empresa, QStringLiteral("00")),
                          std::string(relatorio.consulta) + " on the demo data, company " +
                              std::to_string(int(empresa)));

    // the documents placed on the edges of company 1's months
    const Tabela marco = executar(kAnalitico, 1, QStringLiteral("03"));
    EXPECT_FALSE(marco.linhasCom("DOCUMENTO", "900001").isEmpty()) << "31/03 at midnight";
    EXPECT_FALSE(marco.linhasCom("DOCUMENTO", "900002").isEmpty()) << "31/03 in the afternoon";
    const Tabela fevereiro = executar(kAnalitico, 1, QStringLiteral("02"));
    EXPECT_EQ(fevereiro.linhasCom("DOCUMENTO", "900003").size(), 2)
        << "return issued 31/01, left 01/02";
    const Tabela maio = executar(kAnalitico, 1, QStringLiteral("05"));
    EXPECT_EQ(maio.valor(maio.linhasCom("DOCUMENTO", "77002").value(0, -1), "DATA_EMISSAO"),
              QStringLiteral("2026-04-29 00:00:00"));
    EXPECT_TRUE(maio.linhasCom("DOCUMENTO", "900004").isEmpty()) << "cancelled";
    EXPECT_TRUE(maio.linhasCom("DOCUMENTO", "900005").isEmpty()) << "denied";

    // a company alone in its CNPJ: the stored month figures are the ones its classified
    // lines give (January also holds a line the December run classified late)
    const Tabela armazenado = executar(kSinteticoCredito, 3, QStringLiteral("00"));
    const Tabela derivado = executar(kAnaliticoCredito, 3, QStringLiteral("00"));
    ASSERT_EQ(armazenado.linhas.size(), 12);
    for (int m = 1; m < 12; ++m) {
        const QString mes = armazenado.valor(m, "MES");
        const QList<int> linhas = derivado.linhasCom("MES", mes);
        if (m == 11) {
            // not apportioned yet; the December line listed is the late one of 2025
            ASSERT_EQ(linhas.size(), 1);
            EXPECT_EQ(derivado.valor(linhas.first(), "ID_NOTA_FISCAL"), QStringLiteral("9500100"));
            esperarLinha(armazenado, m, {{"ESTORNO", "0"}, {"CREDITO", "0"}}, "December");
            continue;
        }
        ASSERT_FALSE(linhas.isEmpty()) << mes.toStdString();
        for (const char* c :
             {"SAIDA_BENEFICIADAS", "MEDIA_SAIDAS", "SAIDA_SEM_RETORNO", "MEDIA_SEM_RETORNO",
              "ESCRITURADO", "DEVOLUCAO", "CREDITO", "CREDITO_APROPRIADO"})
            EXPECT_EQ(numeroCanonico(armazenado.valor(m, c)),
                      numeroCanonico(derivado.valor(linhas.first(), c)))
                << "month " << mes.toStdString() << " " << c;
        EXPECT_EQ(numeroCanonico(armazenado.valor(m, "ESTORNO")),
                  numeroCanonico(derivado.valor(linhas.first(), "ICMS_ESTORNAR")))
            << "month " << mes.toStdString();
    }
}

} // namespace
