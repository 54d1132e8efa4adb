// The report window on the demo data, driven offscreen: defaults, remark, clock check,
// no-data message, a lookup without key, preview and print.
#include "platform/app/Application.h"
#include "platform/db/Query.h"
#include "platform/dbwidgets/DBLookupComboBox.h"
#include "platform/dbwidgets/RadioGroup.h"
#include "platform/report/ReportRun.h"
#include "platform/report/Viewer.h"
#include "plugin/Biblioteca.h"
#include "reports/estorno/AjusteE111.h"
#include "reports/estorno/ConsultasEstorno.h"
#include "reports/estorno/LayoutsEstorno.h"
#include "reports/estorno/ListasEstorno.h"
#include "reports/estorno/U_REstornoConsumoProprio.h"
#include "session/DireitoEmpresa.h"
#include "session/U_FuncoesServidor.h"
#include "tests/support/Modal.h"
#include "tests/support/PgTestDatabase.h"
#include "ui/U_Preview.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

class Janela : public ::testing::Test {
protected:
    PgTestDatabase pg;
    std::unique_ptr<TF_REstornoConsumoProprio> w;
    QStringList erros;

    void SetUp() override {
        pg.execAdmin(QStringLiteral("CALL brexo_demo.gerar(300)"));
        Biblioteca::Iniciar();
        Biblioteca::DBSync(pg.handle());
        pg.exec(QStringLiteral("SELECT pkg_brexo.set_empresa(1)"));
        plat::Application::instance().setOnException(
            [this](QObject*, const plat::Exception& e) { erros << e.message(); });
        w = TForm::Create<TF_REstornoConsumoProprio>();
    }
    void TearDown() override {
        w.reset();
        Biblioteca::Finalizar();
        Biblioteca::Descarregar();
    }
    void escolher(int opcoes, int tipo, int empresa, const char* mes) {
        w->RdG_Opcoes->setItemIndex(opcoes);
        w->RdG_Tipo->setItemIndex(tipo);
        w->DBLookupComboBox1->setKeyValue(empresa);
        w->DBLkpC_MEs->setKeyValue(QString::fromLatin1(mes));
    }
};

TEST_F(Janela, DefaultsOnShowAndTheRemark) {
    w->show();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Relatório de Estornos"));
    EXPECT_EQ(w->DBLookupComboBox1->keyValue().toInt(), 1);
    EXPECT_EQ(w->DBLookupComboBox1->displayText().left(6), QStringLiteral(" 01 - "));
    EXPECT_EQ(w->SpnEdt_Ano_Calendario->value(), DataHoraServidor().date().year());
    EXPECT_EQ(w->DBLkpC_MEs->displayText(), QStringLiteral("<Todos>"));
    EXPECT_EQ(w->RdG_Tipo->itemIndex(), 0);
    EXPECT_EQ(w->RdG_Opcoes->itemIndex(), 1);
    EXPECT_FALSE(w->Lbl_InformacaoEstornoCredito->isVisible());
    w->DBLookupComboBox1->setKeyValue(125);
    EXPECT_EQ(w->DBLookupComboBox1->displayText().left(6), QStringLiteral("### - "));
    w->RdG_Tipo->setItemIndex(1);
    w->RdG_TipoClick(w->RdG_Tipo);
    EXPECT_TRUE(w->Lbl_InformacaoEstornoCredito->isVisible());
    w->RdG_Tipo->setItemIndex(0);
    w->RdG_TipoClick(w->RdG_Tipo);
    EXPECT_FALSE(w->Lbl_InformacaoEstornoCredito->isVisible());
    w->close();
}

// Every caption's text ends before its control starts (a radio group's first button), and
// "Opções" is right-aligned on the edge of "Tipo".
TEST_F(Janela, CaptionsStandClearOfTheirControls) {
    w->show();
    const auto textoDe = [](const QLabel* l) {
        // the label's own text, where its alignment puts it
        const int largura = l->fontMetrics().horizontalAdvance(l->text());
        const int esquerda = (l->alignment() & Qt::AlignRight) ? l->geometry().right() - largura + 1
                                                               : l->geometry().left();
        return QRect(esquerda, l->geometry().top(), largura, l->geometry().height());
    };
    const struct {
        QLabel* rotulo;
        QWidget* controle;
    } pares[] = {
        {w->Label1, w->DBLookupComboBox1},
        {w->Label2, w->SpnEdt_Ano_Calendario},
        {w->Label3, w->DBLkpC_MEs},
        {w->Label4, w->RdG_Tipo->button(0)},
        {w->Label5, w->RdG_Opcoes->button(0)},
    };
    for (const auto& p : pares) {
        SCOPED_TRACE(p.rotulo->text().toStdString());
        const QRect texto = textoDe(p.rotulo);
        const QRect controle(p.controle->mapTo(w.get(), QPoint(0, 0)), p.controle->size());
        EXPECT_GE(texto.left(), 0);
        EXPECT_LT(texto.right(), controle.left())
            << "text ends at " << texto.right() << ", control starts at " << controle.left();
    }
    // "Empresa", "Tipo" and "Opções" end on the same edge.
    EXPECT_EQ(w->Label5->geometry().right(), w->Label4->geometry().right());
    EXPECT_TRUE(w->Label5->alignment() & Qt::AlignRight);

    if (const QString dir = qEnvironmentVariable("ESTORNO_SCREENSHOT_DIR"); !dir.isEmpty()) {
        EXPECT_TRUE(
            w->grab().save(QDir(dir).filePath(QStringLiteral("F_REstornoConsumoProprio.png"))));
    }
    w->close();
}

// The header prints the month as the list shows it, the body as the computation names it:
// both must name every month alike.
TEST_F(Janela, TheMonthListNamesTheMonthsAsTheComputationsDo) {
    w->show();
    plat::db::Query q(nullptr, QStringLiteral("Data_Base"));
    q.setSql(Estorno::linhasConsulta(
        Estorno::relatorio(Estorno::Forma::Sintetico, Estorno::Tipo::ConsumoProprio).consulta));
    Estorno::vincularParametros(q, 1, 2026, QStringLiteral("00"));
    q.open();
    int meses = 0;
    for (q.first(); !q.eof(); q.next(), ++meses) {
        const QString mes = q.fieldByName(QStringLiteral("MES")).asString();
        w->DBLkpC_MEs->setKeyValue(mes);
        EXPECT_EQ(w->DBLkpC_MEs->displayText().toStdString(),
                  q.fieldByName(QStringLiteral("MES_EXTENSO")).asString().toStdString())
            << mes.toStdString();
    }
    EXPECT_EQ(meses, 12);
    w->close();
}

TEST_F(Janela, ClockCheckOfAModalOpen) {
    const QDateTime s(QDate(2026, 3, 1), QTime(12, 0));
    struct Caso {
        qint64 segundos;
        bool abre;
    } casos[] = {{0, true},
                 {3 * 3600, true},
                 {-3 * 3600, true},
                 {3 * 3600 + 1, false},
                 {-3 * 3600 - 1, false}};
    for (const Caso& c : casos)
        EXPECT_EQ(TF_REstornoConsumoProprio::relogiosProximos(s, s.addSecs(c.segundos)), c.abre)
            << c.segundos;
    // The clocks are compared as they read: across the night daylight saving ended (an hour
    // repeated) or began (an hour skipped), three hours on the wall are three hours.
    struct Parede {
        QDateTime servidor, local;
        bool abre;
    } paredes[] = {
        {QDateTime(QDate(2018, 2, 18), QTime(1, 0)), QDateTime(QDate(2018, 2, 17), QTime(22, 0)),
         true},
        {QDateTime(QDate(2018, 2, 18), QTime(1, 0, 1)), QDateTime(QDate(2018, 2, 17), QTime(22, 0)),
         false},
        {QDateTime(QDate(2018, 11, 4), QTime(2, 0)), QDateTime(QDate(2018, 11, 3), QTime(23, 0)),
         true},
        {QDateTime(QDate(2018, 11, 4), QTime(0, 30), Qt::UTC),
         QDateTime(QDate(2018, 11, 4), QTime(3, 30)), true},
    };
    for (const Parede& p : paredes)
        EXPECT_EQ(TF_REstornoConsumoProprio::relogiosProximos(p.servidor, p.local), p.abre)
            << p.servidor.toString().toStdString() << " / " << p.local.toString().toStdString();

    // 3 h 1 s apart: the warning and no window.
    w->relogioLocal = [] { return DataHoraServidor().addSecs(3 * 3600 + 1); };
    QString aviso;
    bool janelaVista = false;
    quandoModal([&](QWidget* m) {
        if (auto* box = qobject_cast<QMessageBox*>(m)) {
            aviso = box->text();
            box->accept();
        } else {
            janelaVista = true;
            m->close();
        }
    });
    QPointer<TF_REstornoConsumoProprio> janela = w.release();
    janela->ExibirJanela(true);
    EXPECT_EQ(aviso,
              QStringLiteral("Data/hora do servidor é muito diferente do computador local."));
    EXPECT_FALSE(janelaVista);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(janela.isNull()); // destroyed after the refusal

    // 3 h apart (well, a little under, the server clock moves on): the window opens modally.
    w = TForm::Create<TF_REstornoConsumoProprio>();
    w->relogioLocal = [] { return DataHoraServidor().addSecs(-3 * 3600 + 5); };
    bool mostrada = false;
    quandoModal([&](QWidget* m) {
        mostrada = m->objectName() == QStringLiteral("F_REstornoConsumoProprio");
        m->close();
    });
    janela = w.release();
    janela->ExibirJanela(true);
    EXPECT_TRUE(mostrada);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(janela.isNull());
}

TEST_F(Janela, NoDataShowsTheMessageThenAbortsSilently) {
    w->show();
    escolher(0, 0, 4, "00"); // company 4 has an empty CNPJ: nothing matches
    QString mensagem;
    quandoModal([&](QWidget* m) {
        if (auto* box = qobject_cast<QMessageBox*>(m)) {
            mensagem = box->text();
            box->accept();
        }
    });
    w->B_Visualiza->click();
    EXPECT_EQ(
        mensagem,
        QStringLiteral(
            "Atenção! Não há dados para a Impressão do Relatório para os parâmetros informados!."));
    EXPECT_TRUE(erros.isEmpty()) << erros.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(w->F_Preview.isNull());
}

// A month closed with another figure than the run's shows one line, from the run it makes
// anyway; the same figure, another month or the whole year show none.
TEST_F(Janela, AMonthThatChangedSinceItsCloseSaysSo) {
    w->show();
    const QString aviso =
        QStringLiteral("Atenção: o valor de 03/2026 mudou desde o fechamento de 05/04/2026");
    const auto fechar = [&](const QString& tipo, const QString& valor) {
        pg.execAdmin(QStringLiteral("DELETE FROM brexo_fis.estorno_fechamento;"
                                    "INSERT INTO brexo_fis.estorno_fechamento (id_fechamento, ano, "
                                    "mes, pasta, fechado_em) VALUES (1, 2026, 3, '/f', "
                                    "'2026-04-05 17:30');"
                                    "INSERT INTO brexo_fis.estorno_fechamento_grupo "
                                    "(id_fechamento, ano, mes, codigo_empresa, cnpj, empresas, "
                                    "tipo, valor, linhas, sha256) VALUES (1, 2026, 3, 1, "
                                    "'11.222.333/0001-81', '1,2', '%1', %2, 1, repeat('0', 64))")
                         .arg(tipo, valor));
    };
    const auto rodar = [&](int opcoes, int tipo, int empresa, const char* mes) {
        escolher(opcoes, tipo, empresa, mes);
        quandoModal([](QWidget* m) { m->close(); });
        w->B_Visualiza->click();
        EXPECT_TRUE(erros.isEmpty()) << erros.join(QLatin1Char('\n')).toStdString();
        return w->Lbl_Fechamento->isVisible() ? w->Lbl_Fechamento->text() : QString();
    };
    const QString consumo = Estorno::estornoDoMes(1, 2026, QStringLiteral("03"), false).toString();
    const QString credito = Estorno::estornoDoMes(1, 2026, QStringLiteral("03"), true).toString();

    fechar(QStringLiteral("CONSUMO"), consumo + QStringLiteral(" + 1"));
    // Company 2 is in company 1's group; both forms of the kind tell.
    EXPECT_EQ(rodar(1, 0, 2, "03"), aviso);
    EXPECT_EQ(rodar(0, 0, 1, "03"), aviso);
    EXPECT_EQ(rodar(1, 1, 1, "03"), QString()); // the other kind was not closed
    EXPECT_EQ(rodar(1, 0, 1, "00"), QString()); // the whole year is no month
    EXPECT_EQ(rodar(1, 0, 3, "03"), QString()); // another group
    fechar(QStringLiteral("CONSUMO"), consumo);
    EXPECT_EQ(rodar(1, 0, 1, "03"), QString());

    fechar(QStringLiteral("CREDITO"), credito + QStringLiteral(" - 0.01"));
    EXPECT_EQ(rodar(1, 1, 2, "03"), aviso);
    fechar(QStringLiteral("CREDITO"), credito);
    EXPECT_EQ(rodar(1, 1, 1, "03"), QString());
}

TEST_F(Janela, ALookupWithoutKeyReachesTheErrorHandler) {
    w->show();
    w->DBLookupComboBox1->setKeyValue(QVariant());
    w->B_Visualiza->click();
    ASSERT_EQ(erros.size(), 1);
    EXPECT_FALSE(w->Qr_RelatorioSintetico->active());
}

TEST_F(Janela, PreviewShowsTheChosenComputation) {
    w->show();
    struct Caso {
        int opcoes, tipo;
        const char* titulo;
    } casos[] = {{1, 0, "Relatório Sintético"},
                 {0, 0, "Relatório Analítico"},
                 {1, 1, "Sintético"},
                 {0, 1, "Analítico"}};
    for (const Caso& c : casos) {
        escolher(c.opcoes, c.tipo, 1, "03");
        int paginas = 0;
        QString titulo;
        quandoModal([&](QWidget* m) {
            auto* p = qobject_cast<TF_Preview*>(m);
            if (p && p->Executed && p->ppViewer1->report() &&
                p->ppViewer1->report()->currentRun()) {
                paginas = p->ppViewer1->report()->currentRun()->pageCount();
                titulo = p->ppViewer1->report()
                             ->element<plat::report::Label>(QStringLiteral("ppLbl_Titulo"))
                             ->caption;
            }
            m->close();
        });
        w->B_Visualiza->click();
        EXPECT_GE(paginas, 1) << c.titulo;
        EXPECT_TRUE(titulo.contains(QString::fromUtf8(c.titulo))) << titulo.toStdString();
        EXPECT_TRUE(erros.isEmpty()) << erros.join(QLatin1Char('\n')).toStdString();
    }
    // The analytic pipelines close their query when the run ends; the synthetic ones do not.
    EXPECT_TRUE(w->Qr_RelatorioSintetico->active());
}

// The company right at the click, for both buttons: with no right at all the list is empty
// and the window holds no key; a right revoked while the window is open is refused. Either
// way no report statement reaches the server and no preview or print dialog opens.
TEST_F(Janela, WithoutTheCompanyRightTheClickRunsNothing) {
    const int backend = pg.scalar(QStringLiteral("SELECT pg_backend_pid()")).toInt();
    const auto ultimaInstrucao = [&] {
        return pg
            .scalarAdmin(
                QStringLiteral("SELECT query FROM pg_stat_activity WHERE pid = %1").arg(backend))
            .toString();
    };
    const auto clicarNada = [&](TSpeedButton* botao, const QString& mensagem) {
        SCOPED_TRACE(botao->objectName().toStdString());
        erros.clear();
        const QString antes = ultimaInstrucao();
        // a window that opens is closed (and counted) while the click runs, and only then
        bool abriu = false;
        QTimer vigia;
        QObject::connect(&vigia, &QTimer::timeout, [&] {
            if (QWidget* m = QApplication::activeModalWidget()) {
                abriu = true;
                m->close();
            }
        });
        vigia.start(10);
        botao->click();
        vigia.stop();
        EXPECT_EQ(erros, QStringList{mensagem});
        EXPECT_FALSE(abriu) << "a window opened";
        EXPECT_TRUE(w->F_Preview.isNull());
        for (plat::db::Query* q :
             {w->Qr_RelatorioSintetico, w->Qr_RelatorioAnalitico,
              w->Qr_RelatorioSinteticoEstornoCredito, w->Qr_RelatorioAnaliticoEstornoCredito})
            EXPECT_FALSE(q->active()) << q->objectName().toStdString();
        // the backend's last statement is the gate's own, or the one before the click
        const QString depois = ultimaInstrucao();
        EXPECT_TRUE(depois == antes || depois.contains(QStringLiteral("brexo_fis.empresa")))
            << depois.toStdString();
        EXPECT_FALSE(depois.contains(QStringLiteral("estorno"))) << depois.toStdString();
    };

    // A right revoked while the window is open.
    w->show();
    escolher(1, 0, 1, "03");
    ASSERT_TRUE(w->DBLookupComboBox1->hasKey(1));
    pg.execAdmin(QStringLiteral("DELETE FROM brexo.usuario_empresa WHERE codigo_empresa = 1"));
    for (TSpeedButton* botao : {w->B_Visualiza, w->B_Imprime})
        clicarNada(botao, QStringLiteral("o usuário não tem permissão para ver a empresa 1"));
    w->close();

    // Opened again, the session's company is not in the list, and the window holds no key.
    w->show();
    EXPECT_FALSE(w->DBLookupComboBox1->hasKey(1));
    EXPECT_TRUE(w->DBLookupComboBox1->keyValue().isNull());
    EXPECT_EQ(w->DBLookupComboBox1->displayText(), QString());
    w->close();

    // No right at all: an empty list, and the click says so.
    pg.execAdmin(QStringLiteral("DELETE FROM brexo.usuario_empresa"));
    w->show();
    EXPECT_EQ(w->DBLookupComboBox1->count(), 0);
    EXPECT_TRUE(w->DBLookupComboBox1->keyValue().isNull());
    for (TSpeedButton* botao : {w->B_Visualiza, w->B_Imprime})
        clicarNada(botao, DireitoEmpresa::semNenhuma());
    EXPECT_EQ(DireitoEmpresa::semNenhuma(),
              QStringLiteral("o usuário não tem permissão para ver nenhuma empresa"));
    w->close();
}

// A year of one or two digits is read as the 'RRRR' mask reads it: the century nearest the
// current year. The window then runs, and shows, the full year.
TEST_F(Janela, TwoDigitYearMeansTheNearestCentury) {
    struct Caso {
        int digitado, corrente, ano;
    } casos[] = {
        {26, 2026, 2026}, {0, 2026, 2000},    {49, 2026, 2049}, {50, 2026, 1950},
        {99, 2026, 1999}, {26, 2077, 2126},   {70, 2077, 2070}, {10, 1990, 2010},
        {100, 2026, 100}, {2026, 2026, 2026}, {-5, 2026, -5},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(Estorno::anoCalendario(c.digitado, c.corrente), c.ano)
            << c.digitado << " in " << c.corrente;

    w->show();
    escolher(1, 0, 1, "03");
    const int corrente = DataHoraServidor().date().year();
    w->SpnEdt_Ano_Calendario->setValue(corrente % 100);
    quandoModal([](QWidget* m) { m->close(); });
    w->B_Visualiza->click();
    EXPECT_TRUE(erros.isEmpty()) << erros.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(w->SpnEdt_Ano_Calendario->value(), corrente);
    EXPECT_EQ(w->Qr_RelatorioSintetico->paramByName(QStringLiteral("ANO")).value().toInt(),
              corrente);
}

// A whole year shows while its months are still being read; Esc stops the reading: the
// server's statement is cancelled at once (not waited for), and the connection serves the
// next report.
TEST_F(Janela, EscStopsTheYearBeingReadAndTheConnectionServesTheNextReport) {
    // The credit figures of stored month 06 take ten minutes: the reading stalls there.
    pg.execAdmin(QStringLiteral(R"(
ALTER FUNCTION brexo_fis.media_creditos_proporcional(numeric, numeric, text, numeric, text)
      RENAME TO media_creditos_sem_espera;
CREATE FUNCTION brexo_fis.media_creditos_proporcional(
    p_codigo_empresa numeric, p_ano numeric, p_mes text, p_valor numeric, p_tipo text)
RETURNS numeric LANGUAGE plpgsql STABLE AS $$
BEGIN
    IF p_mes = '06' THEN
        PERFORM pg_sleep(600);
    END IF;
    RETURN brexo_fis.media_creditos_sem_espera(p_codigo_empresa, p_ano, p_mes, p_valor, p_tipo);
END$$;)"));
    const int backend = pg.scalar(QStringLiteral("SELECT pg_backend_pid()")).toInt();
    const auto estado = [&] {
        return pg
            .scalarAdmin(
                QStringLiteral("SELECT state FROM pg_stat_activity WHERE pid = %1").arg(backend))
            .toString();
    };
    w->show();
    escolher(0, 1, 1, "00");
    QString status, estadoLendo;
    int paginas = 0;
    bool lendo = false;
    quandoModal([&](QWidget* m) {
        auto* p = qobject_cast<TF_Preview*>(m);
        if (p) {
            // page 1 is there; the months up to May come in, then June stalls
            QElapsedTimer espera;
            espera.start();
            while (espera.elapsed() < 20000 &&
                   !p->ppViewer1->status().contains(QStringLiteral("lendo os dados")))
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            // June's statement waits at the server (the lock holds it) while the window
            // stays free
            while (espera.elapsed() < 20000 && estado() != QStringLiteral("active"))
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            status = p->ppViewer1->status();
            lendo = p->ppViewer1->reading();
            paginas = p->ppViewer1->pageCount();
            estadoLendo = estado();
            QTest::keyClick(p, Qt::Key_Escape);
        }
        if (QApplication::activeModalWidget() == m)
            m->close();
    });
    w->B_Visualiza->click();
    EXPECT_TRUE(erros.isEmpty()) << erros.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(lendo) << status.toStdString();
    EXPECT_GE(paginas, 1);
    EXPECT_TRUE(status.contains(QStringLiteral("Esc cancela"))) << status.toStdString();
    EXPECT_EQ(estadoLendo, QStringLiteral("active"));
    // Back in the window, the statement has ended on the server by cancellation.
    EXPECT_EQ(estado(), QStringLiteral("idle"));
    QFile log(QDir(PgTestDatabase::host()).filePath(QStringLiteral("../server.log")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(log.readAll())
                    .contains(QStringLiteral("[%1] ERROR:  canceling statement due to user request")
                                  .arg(backend)));

    // The same connection runs the next report.
    escolher(1, 0, 1, "03");
    int outras = 0;
    quandoModal([&](QWidget* m) {
        if (auto* p = qobject_cast<TF_Preview*>(m); p && p->ppViewer1->run())
            outras = p->ppViewer1->run()->pageCount();
        m->close();
    });
    w->B_Visualiza->click();
    EXPECT_TRUE(erros.isEmpty()) << erros.join(QLatin1Char('\n')).toStdString();
    EXPECT_GE(outras, 1);
}

// Page 1 of a year comes from the short statement of January's first day while January's own
// statement still waits (here for a lock on a table only it reads); once it runs, its rows
// complete the first ones with the month's figures.
TEST_F(Janela, PageOneShowsBeforeTheFirstMonthsStatementRuns) {
    // More than a page of own-consumption lines on the year's first day: the year's outgoing
    // documents, moved there.
    pg.execAdmin(QStringLiteral("CALL brexo_demo.gerar(5000)"));
    const int ano = DataHoraServidor().date().year();
    pg.execAdmin(QStringLiteral("UPDATE brexo_fis.nota_fiscal_saida SET data_emissao = "
                                "make_timestamp(%1, 1, 1, 0, 0, 0) + (data_emissao - "
                                "date_trunc('day', data_emissao)) WHERE extract(year FROM "
                                "data_emissao) = %1")
                     .arg(ano));
    // January's statement reads the booked-credit categories, which wait while another session
    // holds a lock; the first day's statement does not read them.
    pg.execAdmin(QStringLiteral(R"(
ALTER TABLE brexo_fis.estorno_categoria_escriturada RENAME TO estorno_categoria_escriturada_t;
CREATE FUNCTION brexo_fis.espera_trava() RETURNS boolean LANGUAGE plpgsql VOLATILE AS $$
BEGIN
    PERFORM pg_advisory_lock_shared(4242);
    PERFORM pg_advisory_unlock_shared(4242);
    RETURN true;
END$$;
CREATE VIEW brexo_fis.estorno_categoria_escriturada AS
    SELECT * FROM brexo_fis.estorno_categoria_escriturada_t WHERE brexo_fis.espera_trava();
GRANT SELECT ON brexo_fis.estorno_categoria_escriturada TO PUBLIC;)"));
    // The other session holds the lock until it is ended (or for a minute).
    QProcess trava;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PGAPPNAME"), QStringLiteral("trava"));
    trava.setProcessEnvironment(env);
    trava.start(QStringLiteral("psql"),
                {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-h"),
                 PgTestDatabase::host(), QStringLiteral("-p"),
                 QString::number(PgTestDatabase::port()), QStringLiteral("-U"),
                 QStringLiteral("postgres"), QStringLiteral("-d"), pg.name(), QStringLiteral("-c"),
                 QStringLiteral("SELECT pg_advisory_lock(4242), pg_sleep(60)")});
    const auto travando = [&] {
        return pg.scalarAdmin(QStringLiteral("SELECT count(*) FROM pg_locks l JOIN "
                                             "pg_stat_activity a ON a.pid = l.pid WHERE "
                                             "a.application_name = 'trava' AND a.datname = "
                                             "current_database() AND l.granted AND "
                                             "l.locktype = 'advisory'"))
                   .toInt() > 0;
    };
    QElapsedTimer inicio;
    inicio.start();
    while (!travando() && inicio.elapsed() < 20000)
        QThread::msleep(20);
    ASSERT_TRUE(travando());
    const int backend = pg.scalar(QStringLiteral("SELECT pg_backend_pid()")).toInt();
    const auto esperando = [&] {
        return pg.scalarAdmin(QStringLiteral("SELECT wait_event_type FROM pg_stat_activity "
                                             "WHERE pid = %1")
                                  .arg(backend))
                   .toString() == QStringLiteral("Lock");
    };
    plat::report::DataPipeline& linhas = w->RB_RelatorioAnaliticos->pipeline();
    w->show();
    escolher(0, 0, 1, "00");
    int paginas = 0, antes = 0, depois = 0;
    bool completaAntes = true, completaDepois = false, lendo = true, travada = false;
    QVariant figuraAntes, figura0, figuraMes;
    quandoModal([&](QWidget* m) {
        if (auto* p = qobject_cast<TF_Preview*>(m))
            try {
                QElapsedTimer espera;
                espera.start();
                while (espera.elapsed() < 20000 && (p->ppViewer1->pageCount() < 1 || !esperando()))
                    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
                paginas = p->ppViewer1->pageCount();
                travada = esperando();
                const int estornar = linhas.column(QStringLiteral("ICMS_ESTORNAR"));
                antes = linhas.rowCount();
                completaAntes = linhas.rowComplete(0);
                figuraAntes = linhas.valueAt(0, estornar);
                pg.execAdmin(QStringLiteral("SELECT pg_terminate_backend(pid) FROM "
                                            "pg_stat_activity WHERE application_name = 'trava' "
                                            "AND datname = current_database()"));
                while (espera.elapsed() < 60000 && p->ppViewer1->reading())
                    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
                lendo = p->ppViewer1->reading();
                depois = linhas.rowCount();
                completaDepois = linhas.rowComplete(0);
                figura0 = linhas.valueAt(0, estornar);
                // the last row of January, which came with its statement
                const int mes = linhas.column(QStringLiteral("MES"));
                int ultima = depois - 1;
                while (ultima > 0 && linhas.valueAt(ultima, mes).toString() != QStringLiteral("01"))
                    --ultima;
                figuraMes = linhas.valueAt(ultima, estornar);
                EXPECT_GE(ultima, antes);
            } catch (const plat::Exception& e) {
                erros << e.message();
            } catch (const std::exception& e) {
                erros << QString::fromUtf8(e.what());
            }
        if (QApplication::activeModalWidget() == m)
            m->close();
    });
    w->B_Visualiza->click();
    trava.waitForFinished(10000);
    EXPECT_TRUE(erros.isEmpty()) << erros.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(travada);
    EXPECT_GE(paginas, 1);
    ASSERT_GT(antes, 0);
    EXPECT_FALSE(completaAntes);
    EXPECT_TRUE(figuraAntes.isNull());
    EXPECT_FALSE(lendo);
    EXPECT_GT(depois, antes);
    EXPECT_TRUE(completaDepois);
    EXPECT_FALSE(figura0.isNull());
    EXPECT_EQ(figura0.toString().toStdString(), figuraMes.toString().toStdString());
}

} // namespace
