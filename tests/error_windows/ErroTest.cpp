// The error window and the accounting-inconsistency window, driven through the library as
// the host starts it, against the real server: errors raised in real windows reach
// Translate through the application object's one wrapper.
#include "platform/app/Application.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/dbwidgets/DBGrid.h"
#include "plugin/Biblioteca.h"
#include "session/U_Datamodule_Library.h"
#include "tests/support/PgTestDatabase.h"
#include "ui/C_Single_Form5.h"
#include "ui/U_Erro.h"
#include "ui/U_ProcessarContabilizacaoInconsistencia.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Runs every event posted so far, and those they post in turn, so that a window a handler
// asked to show has shown before a test says none did.
void drenarEventos() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

// Plays the user: acts on every modal window as soon as its loop runs, and closes one
// that the action left open (so a broken close fails the test instead of hanging it).
class Usuario : public QObject {
public:
    using Acao = std::function<void(QWidget* janela)>;
    explicit Usuario(Acao acao) : m_acao(std::move(acao)) { qApp->installEventFilter(this); }
    ~Usuario() override { qApp->removeEventFilter(this); }

    QStringList vistas;      // class of each modal window shown, in order
    QStringList naoFechadas; // modal windows the action did not close

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto* w = static_cast<QWidget*>(watched);
            if (w->isWindow() && w->isModal()) {
                vistas << QString::fromLatin1(w->metaObject()->className());
                QPointer<QWidget> janela(w);
                QTimer::singleShot(0, this, [this, janela] { agir(janela); });
            }
        }
        return false;
    }

private:
    void agir(QPointer<QWidget> janela) {
        if (!janela)
            return;
        QApplication::setActiveWindow(janela);
        m_acao(janela);
        QElapsedTimer t;
        t.start();
        while (janela && janela->isVisible() && t.elapsed() < 3000)
            QTest::qWait(10);
        if (janela && janela->isVisible()) {
            naoFechadas << QString::fromLatin1(janela->metaObject()->className());
            janela->close();
            if (auto* d = qobject_cast<QDialog*>(janela.data()))
                d->reject();
        }
    }

    Acao m_acao;
};

void teclar(QWidget* janela, Qt::Key tecla) {
    QWidget* foco = QApplication::focusWidget();
    QTest::keyClick(foco && foco->window() == janela ? foco : janela, tecla);
}

// A list window of the library with one button whose handler the test supplies.
class TF_Teste : public TF_Single_Form5 {
public:
    TF_Teste() {
        setWindowTitle(QStringLiteral("Teste"));
        B_Executa = AddSpeedButton(ToolBar1, QStringLiteral("B_Executa"),
                                   QStringLiteral("&Executa"), QString(), 65);
        B_Executa->OnClick = [this](QObject*) {
            ++inicios;
            acao();
            ++fins;
        };
    }
    TSpeedButton* B_Executa;
    std::function<void()> acao;
    int inicios = 0;
    int fins = 0;
};

void executar(const QString& sql) {
    plat::db::Query q(nullptr, QStringLiteral("Data_Base"));
    q.setSql({sql});
    q.execSql();
}

class Erro_ : public ::testing::Test {
protected:
    PgTestDatabase pg;

    void SetUp() override {
        Biblioteca::Iniciar();
        Biblioteca::DBSync(pg.handle());
        QGuiApplication::clipboard()->clear();
    }
    void TearDown() override {
        Biblioteca::Finalizar();
        Biblioteca::Descarregar();
    }

    // An error reaching the application object, as from any guarded handler.
    static void erro(const QString& mensagem) {
        plat::Application::instance().handleException(
            nullptr, std::make_exception_ptr(plat::Exception(mensagem)));
    }
    // Runs `acao` as the click handler of a real window's button.
    static TF_Teste* clicar(TF_Teste& janela, std::function<void()> acao) {
        janela.acao = std::move(acao);
        janela.show();
        janela.B_Executa->click();
        return &janela;
    }
    int contar(const QString& tabela) const {
        return pg.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(tabela)).toInt();
    }
    // Records which of the accounting package's procedures run, in order.
    void espionarPacote(const QString& falhaEm = QString()) const {
        pg.execAdmin(QStringLiteral(R"(
            CREATE TABLE public.chamada (id serial, nome text);
            GRANT ALL ON public.chamada, public.chamada_id_seq TO PUBLIC;
            CREATE OR REPLACE PROCEDURE pkg_inconsistencia_contabil.grava_inconsistencia()
            LANGUAGE plpgsql AS $$
            BEGIN
                INSERT INTO public.chamada (nome) VALUES ('grava');
                IF '%1' = 'grava' THEN RAISE EXCEPTION 'pacote indisponível'; END IF;
                INSERT INTO brexo_fis.inconsistencia_contabilizacao
                       (codigo_empresa, data, chave, especie, documento, descricao_erro)
                SELECT codigo_empresa, data, chave, especie, documento, descricao_erro
                  FROM brexo_fis.inconsistencia_pendente WHERE pid = pg_backend_pid() ORDER BY id;
            END $$;
            CREATE OR REPLACE PROCEDURE pkg_inconsistencia_contabil.zera_inconsistencia()
            LANGUAGE plpgsql AS $$
            BEGIN
                INSERT INTO public.chamada (nome) VALUES ('zera');
                DELETE FROM brexo_fis.inconsistencia_pendente WHERE pid = pg_backend_pid();
            END $$;)")
                         .arg(falhaEm));
    }
    QString chamadas() const {
        return pg.scalar(QStringLiteral("SELECT string_agg(nome, ',' ORDER BY id) FROM chamada"))
            .toString();
    }
    // Inconsistencies the accounting run left pending for this session.
    void pendentes(int n) const {
        pg.exec(QStringLiteral(
                    "INSERT INTO brexo_fis.inconsistencia_pendente "
                    "(codigo_empresa, data, chave, especie, documento, descricao_erro) "
                    "SELECT 1, TIMESTAMP '2025-03-05 00:00:00', n, 'NF-e', n::text, 'falha ' || n "
                    "FROM generate_series(1, %1) AS n")
                    .arg(n));
    }
    static void liberarPendentes() {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    static int janelasInconsistencia() {
        int n = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            n += qobject_cast<TF_ProcessarContabilizacaoInconsistencia*>(w) != nullptr;
        return n;
    }
};

const QString kCabecalhoExibida = QStringLiteral("****** Mensagem Exibida ******");
const QString kCabecalhoTecnica = QStringLiteral("****** Mensagem Técnica ******");

// A database error in a real window's handler: the window shows the host's readable
// message, keeps the technical one for copying, and Enter closes it.
TEST_F(Erro_, DatabaseErrorInAWindowShowsTheReadableMessageAndCopiesBothTexts) {
    QString exibida, copiada;
    bool modal = false;
    Usuario usuario([&](QWidget* janela) {
        modal = janela == F_Erro && F_Erro->isModal() && F_Erro->isVisible();
        exibida = F_Erro->Memo1->toPlainText();
        F_Erro->Copiarinformaestcnicas1->trigger();
        copiada = QGuiApplication::clipboard()->text();
        teclar(janela, Qt::Key_Return);
    });
    TF_Teste janela;
    // A key of the session's own that refers to nothing: the host's tables promise none.
    executar(QStringLiteral("CREATE TEMP TABLE cadastro_pai (codigo integer PRIMARY KEY)"));
    executar(QStringLiteral("CREATE TEMP TABLE cadastro_filho (codigo integer REFERENCES "
                            "cadastro_pai)"));
    clicar(janela,
           [] { executar(QStringLiteral("INSERT INTO cadastro_filho (codigo) VALUES (987654)")); });

    EXPECT_EQ(usuario.vistas, QStringList{QStringLiteral("TF_Erro")});
    EXPECT_TRUE(usuario.naoFechadas.isEmpty()) << "Enter did not close the window";
    EXPECT_TRUE(modal);
    EXPECT_EQ(janela.inicios, 1);
    EXPECT_EQ(janela.fins, 0);
    EXPECT_FALSE(F_Erro->isVisible());
    EXPECT_EQ(exibida, QStringLiteral("O registro informado não existe no cadastro relacionado.\n"
                                      "Verifique o código digitado."));
    const QString tecnica = F_Erro->sMensagemTecnica;
    EXPECT_TRUE(tecnica.contains(QStringLiteral("violates foreign key constraint")))
        << tecnica.toStdString();
    EXPECT_EQ(copiada, kCabecalhoExibida + QStringLiteral("\r\n") +
                           QStringLiteral("O registro informado não existe no cadastro "
                                          "relacionado.\r\nVerifique o código digitado.\r\n") +
                           QStringLiteral("\r\n\r\n") + kCabecalhoTecnica + QStringLiteral("\r\n") +
                           tecnica + QStringLiteral("\r\n"));
}

// The copied text byte for byte, for a shown message of one line, of none (the host's
// function knows nothing of the error) and of a final line break.
TEST_F(Erro_, CopiedTextHasBothHeadingsTwoEmptyLinesAndCrLfEndings) {
    pg.execAdmin(QStringLiteral(R"(
        CREATE OR REPLACE FUNCTION pkg_erro.mensagem_erro(p_erro text) RETURNS text
        LANGUAGE sql AS $$
            SELECT CASE p_erro WHEN 'um' THEN 'Uma linha.'
                               WHEN 'quebra' THEN 'Primeira.' || chr(13) || chr(10) || 'Segunda.' || chr(10)
                   END
        $$;)"));
    struct Caso {
        QString erro;
        QString copia;
    } casos[] = {
        {QStringLiteral("um"), kCabecalhoExibida + QStringLiteral("\r\nUma linha.\r\n\r\n\r\n") +
                                   kCabecalhoTecnica + QStringLiteral("\r\num\r\n")},
        {QStringLiteral("Falha qualquer\nsegunda linha"),
         kCabecalhoExibida + QStringLiteral("\r\n\r\n\r\n") + kCabecalhoTecnica +
             QStringLiteral("\r\nFalha qualquer\nsegunda linha\r\n")},
        {QStringLiteral("quebra"), kCabecalhoExibida +
                                       QStringLiteral("\r\nPrimeira.\r\nSegunda.\r\n\r\n\r\n") +
                                       kCabecalhoTecnica + QStringLiteral("\r\nquebra\r\n")},
    };
    for (const Caso& c : casos) {
        QString copiada;
        Usuario usuario([&](QWidget* janela) {
            F_Erro->Copiarinformaestcnicas1->trigger();
            copiada = QGuiApplication::clipboard()->text();
            teclar(janela, Qt::Key_Enter); // the keypad's Enter
        });
        erro(c.erro);
        EXPECT_EQ(copiada, c.copia) << c.erro.toStdString();
        EXPECT_TRUE(usuario.naoFechadas.isEmpty()) << c.erro.toStdString();
        // the technical text stays until the next error
        F_Erro->Copiarinformaestcnicas1->trigger();
        EXPECT_EQ(QGuiApplication::clipboard()->text(), c.copia);
    }
}

// A silent abort raised by a window after its own message shows nothing more.
TEST_F(Erro_, SilentAbortShowsNothing) {
    Usuario usuario([](QWidget* janela) { janela->close(); });
    TF_Teste janela;
    clicar(janela, [] { plat::Abort(); });
    drenarEventos(); // whatever was posted to show has shown
    EXPECT_EQ(janela.inicios, 1);
    EXPECT_TRUE(usuario.vistas.isEmpty()) << usuario.vistas.join(',').toStdString();
}

// A failure of Translate itself (here the host's message function) leaves it; nothing is
// shown and the process goes on.
TEST_F(Erro_, FailureInsideTranslateShowsNothing) {
    pg.execAdmin(QStringLiteral(R"(
        CREATE OR REPLACE FUNCTION pkg_erro.mensagem_erro(p_erro text) RETURNS text
        LANGUAGE plpgsql AS $$ BEGIN RAISE EXCEPTION 'sem mensagens'; END $$;)"));
    Usuario usuario([](QWidget* janela) { janela->close(); });
    TF_Teste janela;
    clicar(janela, [] { throw plat::Exception(QStringLiteral("falha")); });
    drenarEventos(); // whatever was posted to show has shown
    EXPECT_TRUE(usuario.vistas.isEmpty());
    EXPECT_FALSE(F_Erro->isVisible());
    // and the next error is shown again once the function answers
    pg.execAdmin(QStringLiteral(R"(
        CREATE OR REPLACE FUNCTION pkg_erro.mensagem_erro(p_erro text) RETURNS text
        LANGUAGE sql AS $$ SELECT 'De volta.' $$;)"));
    QString exibida;
    Usuario outro([&](QWidget* j) {
        exibida = F_Erro->Memo1->toPlainText();
        F_Erro->SpeedButton1->click();
        (void)j;
    });
    clicar(janela, [] { throw plat::Exception(QStringLiteral("falha")); });
    EXPECT_EQ(exibida, QStringLiteral("De volta."));
    EXPECT_TRUE(outro.naoFechadas.isEmpty());
}

// An error the host has no translation for still says what went wrong: the server's own
// message, without its severity word and state code.
TEST_F(Erro_, UntranslatedErrorShowsTheServersOwnMessage) {
    QString exibida;
    Usuario usuario([&](QWidget* janela) {
        exibida = F_Erro->Memo1->toPlainText();
        teclar(janela, Qt::Key_Return);
    });
    TF_Teste janela;
    clicar(janela, [] { executar(QStringLiteral("SELECT make_date(2026, 13, 1)")); });
    EXPECT_EQ(usuario.vistas, QStringList{QStringLiteral("TF_Erro")});
    EXPECT_EQ(exibida, QStringLiteral("date field value out of range: 2026-13-01"));
    EXPECT_TRUE(F_Erro->sMensagemTecnica.contains(QStringLiteral("(22008)")))
        << F_Erro->sMensagemTecnica.toStdString();
}

// "CTB_ONLINE" anywhere in the text, in capitals, takes the accounting path; the same word
// in small letters is an ordinary message.
TEST_F(Erro_, CtbOnlineInCapitalsAnywhereTakesTheAccountingPath) {
    struct Caso {
        QString mensagem;
        bool contabil;
    } casos[] = {
        {QStringLiteral("CTB_ONLINE"), true},
        {QStringLiteral("ORA-20001: CTB_ONLINE - documento sem conta"), true},
        {QStringLiteral("ERROR:  falha na rotina XCTB_ONLINEX\n(P0001)"), true},
        {QStringLiteral("ORA-20001: ctb_online - documento sem conta"), false},
        {QStringLiteral("Ctb_Online"), false},
    };
    for (const Caso& c : casos) {
        pendentes(2);
        Usuario usuario([](QWidget* janela) {
            teclar(janela, janela == F_Erro ? Qt::Key_Return : Qt::Key_Escape);
        });
        erro(c.mensagem);
        if (c.contabil) {
            EXPECT_EQ(usuario.vistas,
                      QStringList{QStringLiteral("TF_ProcessarContabilizacaoInconsistencia")})
                << c.mensagem.toStdString();
            EXPECT_EQ(contar(QStringLiteral("brexo_fis.inconsistencia_pendente")), 0);
        } else {
            EXPECT_EQ(usuario.vistas, QStringList{QStringLiteral("TF_Erro")})
                << c.mensagem.toStdString();
            EXPECT_EQ(F_Erro->sMensagemTecnica, c.mensagem);
            EXPECT_EQ(contar(QStringLiteral("brexo_fis.inconsistencia_pendente")), 2);
            pg.exec(QStringLiteral("DELETE FROM brexo_fis.inconsistencia_pendente"));
        }
        EXPECT_EQ(contar(QStringLiteral("brexo_fis.inconsistencia_contabilizacao")), 0);
    }
}

// The host's accounting run fails in a real window: its inconsistencies are recorded and
// listed in the modal window; once it is closed the window is released and the rows go.
TEST_F(Erro_, AccountingFailureListsTheRecordedRowsThenReleasesAndClears) {
    espionarPacote();
    int linhasNaGrade = -1, linhasNaTabela = -1;
    bool referencia = false;
    QString rodape;
    QPointer<QWidget> lista;
    Usuario usuario([&](QWidget* janela) {
        lista = janela;
        auto* f = qobject_cast<TF_ProcessarContabilizacaoInconsistencia*>(janela);
        ASSERT_NE(f, nullptr);
        referencia = F_ProcessarContabilizacaoInconsistencia == f && f->isModal();
        linhasNaGrade = f->cxGrid1->rowCount();
        rodape = f->cxGrid1->footerText(TF_ProcessarContabilizacaoInconsistencia::colEmpresa);
        linhasNaTabela = contar(QStringLiteral("brexo_fis.inconsistencia_contabilizacao"));
        teclar(janela, Qt::Key_Escape);
    });
    TF_Teste janela;
    clicar(janela, [] { executar(QStringLiteral("CALL brexo_fis.contabilizar_online(1, 3)")); });

    EXPECT_EQ(usuario.vistas,
              QStringList{QStringLiteral("TF_ProcessarContabilizacaoInconsistencia")});
    EXPECT_TRUE(usuario.naoFechadas.isEmpty());
    EXPECT_TRUE(referencia);
    EXPECT_EQ(linhasNaGrade, 3);
    EXPECT_EQ(linhasNaTabela, 3);
    EXPECT_EQ(rodape, QStringLiteral("Total:3"));
    EXPECT_EQ(F_ProcessarContabilizacaoInconsistencia, nullptr);
    ASSERT_FALSE(lista.isNull()) << "released at once instead of on the next message round";
    liberarPendentes();
    EXPECT_TRUE(lista.isNull());
    EXPECT_EQ(chamadas(), QStringLiteral("grava,zera"));
    EXPECT_EQ(contar(QStringLiteral("brexo_fis.inconsistencia_contabilizacao")), 0);
    EXPECT_EQ(contar(QStringLiteral("brexo_fis.inconsistencia_pendente")), 0);
    EXPECT_FALSE(F_Erro->isVisible());
}

// With nothing recorded no window is shown, and the reset still runs.
TEST_F(Erro_, AccountingFailureWithNoRowsShowsNothingAndStillResets) {
    espionarPacote();
    Usuario usuario([](QWidget* janela) { janela->close(); });
    TF_Teste janela;
    clicar(janela, [] { executar(QStringLiteral("CALL brexo_fis.contabilizar_online(1, 0)")); });
    liberarPendentes();
    EXPECT_TRUE(usuario.vistas.isEmpty()) << usuario.vistas.join(',').toStdString();
    EXPECT_EQ(chamadas(), QStringLiteral("grava,zera"));
    EXPECT_EQ(janelasInconsistencia(), 0);
}

// A failure while the list is made (its query, its creation handler) still releases what
// was made and resets; a failure while recording stops before any of it. Nothing is shown,
// and the error goes no further than the application object.
struct FalhaContabil {
    const char* nome;
    const char* preparar; // on the host connection
    const char* revogar;  // as the superuser
    const char* falhaEm;  // which package procedure fails
    const char* chamadas; // procedures that ran to the end
    int pendentesFicam;
};

class FalhaContabil_ : public Erro_, public ::testing::WithParamInterface<FalhaContabil> {};

TEST_P(FalhaContabil_, CleanUpRunsAndNothingIsShown) {
    const FalhaContabil& c = GetParam();
    espionarPacote(QString::fromLatin1(c.falhaEm));
    pendentes(2);
    if (*c.preparar)
        pg.exec(QString::fromUtf8(c.preparar));
    if (*c.revogar)
        pg.execAdmin(QString::fromUtf8(c.revogar));
    Usuario usuario([](QWidget* janela) { janela->close(); });
    TF_Teste janela;
    clicar(janela, [] { throw plat::Exception(QStringLiteral("ORA-20001: CTB_ONLINE")); });
    liberarPendentes();
    pg.execAdmin(
        QStringLiteral("GRANT SELECT ON brexo_fis.inconsistencia_contabilizacao TO brexo_user"));
    pg.exec(QStringLiteral("SELECT set_config('brexo.empresa', '', false)"));

    EXPECT_EQ(janela.inicios, 1);
    EXPECT_TRUE(usuario.vistas.isEmpty()) << usuario.vistas.join(',').toStdString();
    EXPECT_EQ(janelasInconsistencia(), 0);
    EXPECT_EQ(F_ProcessarContabilizacaoInconsistencia, nullptr);
    EXPECT_EQ(chamadas(), QString::fromLatin1(c.chamadas));
    EXPECT_EQ(contar(QStringLiteral("brexo_fis.inconsistencia_contabilizacao")), 0);
    EXPECT_EQ(contar(QStringLiteral("brexo_fis.inconsistencia_pendente")), c.pendentesFicam);
}

INSTANTIATE_TEST_SUITE_P(
    Casos, FalhaContabil_,
    ::testing::Values(
        FalhaContabil{"QueryOfTheList", "",
                      "REVOKE SELECT ON brexo_fis.inconsistencia_contabilizacao FROM brexo_user",
                      "", "grava,zera", 0},
        FalhaContabil{"CreationHandlerOfTheList", "SELECT set_config('brexo.empresa', 'x', false)",
                      "", "", "grava,zera", 0},
        // the failed call's own log line goes with it
        FalhaContabil{"Recording", "", "", "grava", "", 2}),
    [](const auto& info) { return std::string(info.param.nome); });

// The host's message function against the texts the real server sends for the errors a
// user meets (as the library receives them), and nothing for others.
TEST_F(Erro_, HostMessageFunctionReadsTheServersOwnTexts) {
    pg.exec(QStringLiteral("CREATE TEMP TABLE pai (id integer PRIMARY KEY, v integer CHECK (v > 0),"
                           " nn integer NOT NULL DEFAULT 1, n numeric(5, 2));"
                           "CREATE TEMP TABLE filho (id integer REFERENCES pai);"
                           "INSERT INTO pai (id, v) VALUES (1, 1); INSERT INTO filho VALUES (1);"));
    const QString registro =
        QStringLiteral("O registro informado não existe no cadastro relacionado.");
    const QString dependentes = QStringLiteral("Este registro não pode ser excluído ou alterado:");
    const QString repetido = QStringLiteral("Já existe um registro com estes dados.");
    const QString valor = QStringLiteral("Um dos valores informados não é permitido.");
    const QString obrigatorio = QStringLiteral("Um campo obrigatório não foi preenchido.");
    const QString permissao = QStringLiteral("Você não tem permissão para executar esta operação.");
    const QString numero = QStringLiteral("Número inválido.");
    const QString data = QStringLiteral("Data inválida.");
    const struct {
        const char* sql;
        QString primeiraLinha; // empty: no message
    } casos[] = {
        {"INSERT INTO filho VALUES (2)", registro},
        {"DELETE FROM pai", dependentes},
        {"INSERT INTO pai (id, v) VALUES (1, 1)", repetido},
        {"INSERT INTO pai (id, v) VALUES (3, -1)", valor},
        {"UPDATE pai SET nn = NULL", obrigatorio},
        {"SELECT * FROM brexo.senha_papel", permissao},
        {"CREATE TABLE brexo.nova (i integer)", permissao},
        {"SELECT 'abc'::numeric", numero},
        {"SELECT 'abc'::integer", numero},
        {"SELECT 'abc'::bigint", numero},
        {"SELECT 'abc'::smallint", numero},
        {"SELECT 'abc'::real", numero},
        {"SELECT 'abc'::double precision", numero},
        {"SELECT '99999999999'::integer", numero},
        {"SELECT 2147483647 + 1", numero},
        {"UPDATE pai SET n = 12345", numero},
        {"SELECT 'abc'::date", data},
        {"SELECT '31/02/2024'::date", data},
        {"SELECT 'x'::timestamp", data},
        {"SELECT to_date('32/01/2024', 'DD/MM/YYYY')", data},
        {"SELECT to_date('ab/01/2024', 'DD/MM/YYYY')", data},
        {"SELECT to_date('01/ab/2024', 'DD/MM/YYYY')", data},
        // nothing to translate: the server's own message
        {"SELECT brexo_fis.nao_existe()",
         QStringLiteral("function brexo_fis.nao_existe() does not exist")},
        {"SELECT * FROM tabela_que_nao_existe",
         QStringLiteral("relation \"tabela_que_nao_existe\" does not exist")},
    };
    const auto mensagem = [](const QString& erro) {
        plat::db::Query q(nullptr, QStringLiteral("Data_Base"));
        q.setSql({QStringLiteral("SELECT pkg_erro.mensagem_erro(CAST(:1 AS text)) AS m")});
        q.paramByName(QStringLiteral("1")).setAsString(erro);
        q.open();
        return q.fieldByName(QStringLiteral("M")).asString();
    };
    for (const auto& c : casos) {
        QString erro;
        try {
            executar(QString::fromLatin1(c.sql));
        } catch (const plat::db::EDatabaseError& e) {
            erro = e.message();
        }
        ASSERT_FALSE(erro.isEmpty()) << c.sql << " did not fail";
        EXPECT_EQ(mensagem(erro).section(QLatin1Char('\n'), 0, 0), c.primeiraLinha)
            << c.sql << "\n"
            << erro.toStdString();
    }

    // A connection the server ended, as the library reports it.
    QString perdida;
    {
        QSqlDatabase outra = QSqlDatabase::cloneDatabase(pg.db(), QStringLiteral("perdida"));
        ASSERT_TRUE(outra.open());
        QSqlQuery q(outra);
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT pg_backend_pid()")) && q.next());
        pg.execAdmin(
            QStringLiteral("SELECT pg_terminate_backend(%1, 5000)").arg(q.value(0).toInt()));
        QSqlQuery depois(outra);
        ASSERT_FALSE(depois.exec(QStringLiteral("SELECT 1")));
        try {
            plat::db::raiseSqlError(outra, depois.lastError());
        } catch (const plat::db::EDatabaseError& e) {
            perdida = e.message();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("perdida"));
    EXPECT_EQ(mensagem(perdida).section(QLatin1Char('\n'), 0, 0),
              QStringLiteral("A conexão com o servidor de banco de dados foi perdida."))
        << perdida.toStdString();
}

// The list window: its header lines from the session's company and the server's date.
TEST_F(Erro_, ListHeaderLinesFollowTheCurrentCompanyAndServerDate) {
    pg.exec(
        QStringLiteral("INSERT INTO brexo_fis.empresa (codigo_empresa, razao_social) "
                       "VALUES (7001, 'Indústria e Comércio Teste') ON CONFLICT (codigo_empresa) "
                       "DO UPDATE SET razao_social = EXCLUDED.razao_social"));
    const QString hoje =
        pg.scalar(QStringLiteral("SELECT to_char(LOCALTIMESTAMP, 'DD/MM/YYYY')")).toString();
    const struct {
        const char* empresa;
        QString linha;
    } casos[] = {
        {"NULL", QStringLiteral("<Todas>")},
        {"0", QStringLiteral("<Todas>")},
        {"-5", QStringLiteral("<Todas>")},
        {"7001", QStringLiteral("INDúSTRIA E COMéRCIO TESTE")},
        {"7999", QString()},
    };
    for (const auto& c : casos) {
        pg.exec(QStringLiteral("SELECT pkg_brexo.set_empresa(%1)").arg(QLatin1String(c.empresa)));
        auto janela = TForm::Create<TF_ProcessarContabilizacaoInconsistencia>();
        EXPECT_EQ(janela->sEmpresaContabil, c.linha) << c.empresa;
        EXPECT_EQ(janela->sPeriodoContabil, hoje + QStringLiteral(" a ") + hoje);
    }
}

// The grid: its columns, the description cut to 250 characters, the order, and the
// footer's count with thousands separators.
TEST_F(Erro_, ListGridShowsEveryRecordedRowWithTheDescriptionCut) {
    const QString longa = QString(240, QLatin1Char('a')) + QStringLiteral("ção 0123456789 fim");
    pg.exec(
        QStringLiteral("INSERT INTO brexo_fis.inconsistencia_contabilizacao "
                       "(codigo_empresa, data, chave, especie, documento, descricao_erro) VALUES "
                       "(2, '2025-03-06', 11, 'NF-e', '000011', 'curta'),"
                       "(1, '2025-03-05', 12, 'NF-e', '000012', '%1'),"
                       "(1, '2025-03-05', 10, 'CT-e', '000010', NULL)")
            .arg(longa));
    auto janela = TForm::Create<TF_ProcessarContabilizacaoInconsistencia>();
    plat::dbwidgets::DBGrid* grade = janela->cxGrid1;
    QHeaderView* titulos = janela->cxGrid1DBTableView1->horizontalHeader();
    const QStringList esperados{QStringLiteral("Empresa"),   QStringLiteral("Data"),
                                QStringLiteral("Chave"),     QStringLiteral("Espécie"),
                                QStringLiteral("Documento"), QStringLiteral("Descrição")};
    QStringList vistos;
    for (int c = 0; c < grade->model()->columnCount(); ++c) {
        vistos << grade->model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        EXPECT_EQ(grade->model()->headerData(c, Qt::Horizontal, Qt::TextAlignmentRole).toInt(),
                  int(Qt::AlignCenter));
    }
    EXPECT_EQ(vistos, esperados);
    const int larguras[] = {76, 74, 69, 126, 146};
    for (int c = 0; c < 5; ++c)
        EXPECT_EQ(titulos->sectionSize(c), larguras[c]) << c;

    ASSERT_EQ(grade->rowCount(), 3);
    using J = TF_ProcessarContabilizacaoInconsistencia;
    const auto texto = [&](int linha, int coluna) {
        return grade->model()->displayText(linha, coluna);
    };
    EXPECT_EQ(texto(0, J::colEspecie), QStringLiteral("CT-e"));
    EXPECT_EQ(texto(1, J::colChave), QStringLiteral("12"));
    EXPECT_EQ(texto(2, J::colEmpresa), QStringLiteral("2"));
    EXPECT_EQ(texto(2, J::colData), QStringLiteral("06/03/2025"));
    EXPECT_EQ(texto(1, J::colDescricao), longa.left(250));
    EXPECT_EQ(texto(0, J::colDescricao), QString());
    EXPECT_EQ(grade->footerText(J::colEmpresa), QStringLiteral("Total:3"));

    // 1234 rows; reopening the query (as the error window does) keeps the column widths
    pg.exec(QStringLiteral(
        "INSERT INTO brexo_fis.inconsistencia_contabilizacao (codigo_empresa, descricao_erro) "
        "SELECT 1, 'x' FROM generate_series(1, 1231)"));
    janela->Q_Inconsistencia->close();
    janela->Q_Inconsistencia->open();
    EXPECT_EQ(grade->rowCount(), 1234);
    EXPECT_EQ(grade->footerText(J::colEmpresa), QStringLiteral("Total:1.234"));
    EXPECT_EQ(titulos->sectionSize(J::colDocumento), 146);
}

QString ferramenta(const QString& programa, const QStringList& argumentos) {
    QProcess p;
    p.start(programa, argumentos);
    EXPECT_TRUE(p.waitForFinished(60000)) << programa.toStdString();
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// "&Imprime" prints the list through the print dialog (here to its PDF file): the header
// lines the window made, the columns, and every description whole, however long.
TEST_F(Erro_, PrintedListCarriesTheHeaderLinesAndWholeDescriptions) {
    QTemporaryDir casa;
    ASSERT_TRUE(QDir(casa.path()).mkpath(QStringLiteral("Documents")));
    const QByteArray casaAntes = qgetenv("HOME");
    qputenv("HOME", casa.path().toUtf8());
    const auto voltar = qScopeGuard([&] { qputenv("HOME", casaAntes); });

    QStringList palavras;
    for (int i = 1; i <= 70; ++i)
        palavras << QStringLiteral("palavra%1").arg(i, 2, 10, QLatin1Char('0'));
    const QString longa = palavras.join(QLatin1Char(' ')) + QStringLiteral(" FIM");
    ASSERT_GT(longa.size(), 500);
    pg.exec(QStringLiteral(
                "INSERT INTO brexo_fis.inconsistencia_contabilizacao "
                "(codigo_empresa, data, chave, especie, documento, descricao_erro) VALUES "
                "(1, '2025-03-05', 12, 'NF-e Saída', '000012-1', '%1'),"
                "(125, '2025-03-06', 987654, 'CT-e Entrada', '000013-2', 'Período fechado.')")
                .arg(longa));
    pg.exec(QStringLiteral("SELECT pkg_brexo.set_empresa(NULL)"));
    const QString hoje =
        pg.scalar(QStringLiteral("SELECT to_char(LOCALTIMESTAMP, 'DD/MM/YYYY')")).toString();

    auto janela = TForm::Create<TF_ProcessarContabilizacaoInconsistencia>();
    janela->show();
    Usuario usuario([](QWidget* dialogo) { static_cast<QDialog*>(dialogo)->accept(); });
    janela->B_Imprime->click();
    EXPECT_EQ(usuario.vistas, QStringList{QStringLiteral("QPrintDialog")});

    const QString arquivo = casa.filePath(QStringLiteral("Documents/InconsistenciasContabeis.pdf"));
    ASSERT_TRUE(QFile::exists(arquivo));
    EXPECT_TRUE(ferramenta(QStringLiteral("pdfinfo"), {arquivo})
                    .contains(QStringLiteral("595 x 842 pts (A4)")));
    const QString texto = ferramenta(QStringLiteral("pdftotext"),
                                     {QStringLiteral("-layout"), arquivo, QStringLiteral("-")});
    const auto linha = [&](const QString& padrao) {
        return texto.contains(QRegularExpression(padrao));
    };
    EXPECT_TRUE(linha(QStringLiteral("Relação Inconsistências Contabilização\\s*\\n")))
        << texto.toStdString();
    EXPECT_TRUE(linha(QStringLiteral("Empresa:\\s+<Todas>\\s*\\n")));
    EXPECT_TRUE(linha(QStringLiteral("Período:\\s+%1 a %1\\s*\\n").arg(hoje)));
    EXPECT_TRUE(linha(
        QStringLiteral("Empresa\\s+Data\\s+Chave\\s+Espécie\\s+Documento\\s+Descrição\\s*\\n")));
    EXPECT_TRUE(linha(QStringLiteral(
        "\\b125\\s+06/03/2025\\s+987654\\s+CT-e Entrada\\s+000013-2\\s+Período fechado\\.")));
    EXPECT_TRUE(
        linha(QStringLiteral("\\b1\\s+05/03/2025\\s+12\\s+NF-e Saída\\s+000012-1\\s+palavra01")));
    EXPECT_TRUE(linha(QStringLiteral("Emissão:\\s+%1\\s+Pag\\.:\\s+1\\s*\\n")
                          .arg(QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")))));

    // The description column alone, read top to bottom: the whole text.
    const QString coluna =
        ferramenta(QStringLiteral("pdftotext"),
                   {QStringLiteral("-x"), QStringLiteral("320"), QStringLiteral("-y"),
                    QStringLiteral("0"), QStringLiteral("-W"), QStringLiteral("275"),
                    QStringLiteral("-H"), QStringLiteral("842"), arquivo, QStringLiteral("-")});
    EXPECT_TRUE(coluna.simplified().contains(longa)) << coluna.toStdString();
}

// Start-up makes the one hidden error window; shut-down clears its reference before it
// frees it, and frees it before the data module; an error after that is still shown.
TEST(ErroCicloDeVida, CreatedAtStartUpFreedByShutDownInOrder) {
    PgTestDatabase pg;
    Biblioteca::Iniciar();
    ASSERT_NE(F_Erro, nullptr);
    EXPECT_FALSE(F_Erro->isVisible());
    EXPECT_FALSE(plat::Application::instance().hasExceptionHandler());
    Biblioteca::DBSync(pg.handle());
    EXPECT_TRUE(plat::Application::instance().hasExceptionHandler());

    bool referenciaVazia = false, moduloVivo = false;
    QObject::connect(F_Erro, &QObject::destroyed, [&] {
        referenciaVazia = F_Erro == nullptr;
        moduloVivo = DataModule_Library != nullptr;
    });
    Biblioteca::Finalizar();
    EXPECT_TRUE(referenciaVazia);
    EXPECT_TRUE(moduloVivo);
    Biblioteca::Finalizar(); // harmless

    QString caixa;
    Usuario usuario([&](QWidget* janela) {
        if (auto* box = qobject_cast<QMessageBox*>(janela))
            caixa = box->text();
        janela->close();
    });
    plat::Application::instance().handleException(
        nullptr, std::make_exception_ptr(plat::Exception(QStringLiteral("depois do fim"))));
    EXPECT_EQ(caixa, QStringLiteral("depois do fim"));
    Biblioteca::Descarregar();
}

} // namespace
