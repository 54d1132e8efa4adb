// "Planilha" in the preview window on the demo data: the report window runs a computation,
// the preview shows it, and the button writes the rows on screen to the file the save
// dialog gives, read back by a real reader; giving up writes nothing; a failure reaches the
// error handler and the preview stays.
#include "platform/app/Application.h"
#include "platform/db/Query.h"
#include "platform/dbwidgets/DBLookupComboBox.h"
#include "platform/dbwidgets/RadioGroup.h"
#include "platform/querysource/PartFigures.h"
#include "platform/report/ReportRun.h"
#include "platform/report/Viewer.h"
#include "plugin/Biblioteca.h"
#include "reports/estorno/LeituraPorPartes.h"
#include "reports/estorno/RelatoriosEstorno.h"
#include "reports/estorno/U_REstornoConsumoProprio.h"
#include "tests/support/LeitorPlanilha.h"
#include "tests/support/Modal.h"
#include "tests/support/PgTestDatabase.h"
#include "ui/U_Preview.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

// A query's rows as the batch tool's CSV has them (header, exact decimals, wall-clock
// dates, empty for null).
QList<QStringList> comoCsv(const plat::db::Query& q) {
    QList<QStringList> linhas{q.fieldNames()};
    for (int r = 0; r < q.recordCount(); ++r) {
        QStringList linha;
        for (int c = 0; c < q.fieldCount(); ++c) {
            const QVariant v = q.valueAt(r, c);
            linha << (v.isNull() ? QString()
                      : v.metaType().id() == QMetaType::QDateTime
                          ? v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                          : v.toString());
        }
        linhas << linha;
    }
    return linhas;
}

class Planilha : public ::testing::Test {
protected:
    PgTestDatabase pg;
    std::unique_ptr<TF_REstornoConsumoProprio> w;
    QStringList erros;
    QTemporaryDir dir;

    void SetUp() override {
        pg.execAdmin(QStringLiteral("CALL brexo_demo.gerar(300)"));
        Biblioteca::Iniciar();
        Biblioteca::DBSync(pg.handle());
        pg.exec(QStringLiteral("SELECT pkg_brexo.set_empresa(1)"));
        plat::Application::instance().setOnException(
            [this](QObject*, const plat::Exception& e) { erros << e.message(); });
        w = TForm::Create<TF_REstornoConsumoProprio>();
        w->show();
    }
    void TearDown() override {
        w.reset();
        Biblioteca::Finalizar();
        Biblioteca::Descarregar();
    }
    void escolher(int opcoes, int tipo, const char* mes) {
        w->RdG_Opcoes->setItemIndex(opcoes);
        w->RdG_Tipo->setItemIndex(tipo);
        w->DBLookupComboBox1->setKeyValue(1);
        w->DBLkpC_MEs->setKeyValue(QString::fromLatin1(mes));
    }
};

TEST_F(Planilha, WritesTheRowsOnScreenWhileThePreviewShowsThem) {
    const struct {
        int opcoes, tipo;
        const char* mes;
        const char* consulta;
        const char* mesTexto;
        const char* forma;
    } casos[] = {
        {1, 0, "03", "Qr_RelatorioSintetico", "MARÇO", "Sintético"},
        // the analytic pipelines close their query when the preview lets go of the report
        {0, 1, "00", "Qr_RelatorioAnaliticoEstornoCredito", "<Todos>", "Analítico"},
        {0, 0, "00", "Qr_RelatorioAnalitico", "<Todos>", "Analítico"},
    };
    for (const auto& c : casos) {
        const std::string onde = c.consulta;
        const QString arquivo = dir.filePath(QString::fromLatin1(c.consulta) + ".xlsx");
        escolher(c.opcoes, c.tipo, c.mes);
        auto* q = w->findChild<plat::db::Query*>(QString::fromLatin1(c.consulta));
        ASSERT_NE(q, nullptr);
        QList<QStringList> esperado;
        QString proposto, status;
        int paginas = 0;
        quandoModal([&](QWidget* m) {
            auto* p = qobject_cast<TF_Preview*>(m);
            if (p && p->ppViewer1->report() && p->ppViewer1->report()->currentRun()) {
                paginas = p->ppViewer1->report()->currentRun()->pageCount();
                // on page 2 of many: the file still gets every row
                p->ppViewer1->gotoPage(2);
                p->askSpreadsheetFile = [&](QWidget*, const QString& sugestao) {
                    proposto = sugestao;
                    return arquivo;
                };
                p->B_Planilha->click();
                status = p->L_Status->text();
                // the window's query hands its rows to the report once; the same statement
                // with the same values, run again, tells what they were
                plat::db::Query copia(nullptr, q->databaseName());
                copia.setSql(q->sql());
                for (const QString& nome : q->paramNames())
                    copia.paramByName(nome) = q->paramByName(nome);
                // a whole year is read month by month: the year's statement gives the same rows
                copia.paramByName(QStringLiteral("MES")).setAsString(QString::fromLatin1(c.mes));
                if (copia.paramNames().contains(QStringLiteral("APURACAO_MES")))
                    copia.paramByName(QStringLiteral("APURACAO_MES"))
                        .setAsString(QStringLiteral("00"));
                // figures the statement takes from a statement of their own are read first
                const auto& relatorio = Estorno::relatorio(
                    c.opcoes == 1 ? Estorno::Forma::Sintetico : Estorno::Forma::Analitico,
                    c.tipo == 1 ? Estorno::Tipo::EstornoCredito : Estorno::Tipo::ConsumoProprio);
                if (const auto figuras = Estorno::consultaDeFiguras(relatorio))
                    plat::querysource::readFigures(*figuras, copia);
                copia.open();
                esperado = comoCsv(copia);
                // the pages not yet seen still come from the same rows
                p->ppViewer1->lastPage();
                p->ppViewer1->viewport()->grab();
            }
            m->close();
        });
        w->B_Visualiza->click();
        EXPECT_TRUE(erros.isEmpty()) << onde << erros.join('\n').toStdString();
        EXPECT_GE(paginas, 1) << onde;
        EXPECT_TRUE(proposto.endsWith(QStringLiteral(".xlsx"))) << proposto.toStdString();
        ASSERT_GT(esperado.size(), 1) << onde;
        EXPECT_TRUE(status.contains(QString::number(esperado.size() - 1))) << status.toStdString();

        const QList<Folha> folhas = lerPlanilha(arquivo);
        ASSERT_EQ(folhas.size(), 2) << onde;
        const QStringList erros = diferencas(folhas[0], esperado);
        EXPECT_TRUE(erros.isEmpty()) << onde << ":\n" << erros.join('\n').toStdString();
        EXPECT_EQ(folhas[0].congelado, QStringLiteral("A2"));
        QMap<QString, QString> parametros;
        for (int r = 1; r < folhas[1].linhas.size(); ++r)
            parametros.insert(folhas[1].linhas[r].value(0).texto,
                              folhas[1].linhas[r].value(1).texto);
        EXPECT_EQ(parametros["Empresa"], w->DBLookupComboBox1->displayText()) << onde;
        EXPECT_EQ(parametros["Mês"], QString::fromUtf8(c.mesTexto)) << onde;
        EXPECT_EQ(parametros["Forma"], QString::fromUtf8(c.forma)) << onde;
        EXPECT_EQ(parametros["Usuário"], QStringLiteral("brexo_app")) << onde;
    }
}

TEST_F(Planilha, GivingUpWritesNothingAndAFailureLeavesThePreviewOpen) {
    escolher(1, 1, "00");
    bool aberta = false;
    quandoModal([&](QWidget* m) {
        auto* p = qobject_cast<TF_Preview*>(m);
        if (p) {
            p->askSpreadsheetFile = [](QWidget*, const QString&) { return QString(); };
            p->B_Planilha->click();
            p->askSpreadsheetFile = [&](QWidget*, const QString&) {
                return dir.filePath(QStringLiteral("nao/existe/x.xlsx"));
            };
            p->B_Planilha->click();
            aberta = p->isVisible();
        }
        m->close();
    });
    w->B_Visualiza->click();
    EXPECT_TRUE(aberta);
    ASSERT_EQ(erros.size(), 1) << erros.join('\n').toStdString();
    EXPECT_TRUE(erros[0].contains(QStringLiteral("planilha"))) << erros[0].toStdString();
    EXPECT_TRUE(QDir(dir.path())
                    .entryList(QDir::Files | QDir::Hidden | QDir::Dirs | QDir::NoDotAndDotDot)
                    .isEmpty());
}

} // namespace
