#pragma once
// A test database with the alias "Data_Base" attached to it, a small table of products
// (owned by the role the session runs as, so a statement smuggled in by a search could drop
// or change it), and helpers that drive a modal dialog from its own loop.
#include "platform/app/Application.h"
#include "platform/db/Database.h"
#include "tests/support/PgTestDatabase.h"
#include "ui/JanelaPesquisa.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

// Readable QString values in test messages.
inline std::ostream& operator<<(std::ostream& os, const QString& s) {
    return os << s.toStdString();
}

class BancoPesquisa : public ::testing::Test {
protected:
    PgTestDatabase pg;
    plat::db::Database db;
    QStringList erros; // what reached the application's error handler

    void SetUp() override {
        db.setDatabaseName(QStringLiteral("Data_Base"));
        db.attach(pg.handle());
        pg.execAdmin(QStringLiteral(
            "CREATE TABLE public.produto (codigo numeric(6) PRIMARY KEY, descricao text, "
            "  preco numeric(12,2), ativo numeric(1));"
            "INSERT INTO public.produto VALUES "
            "(1, 'Parafuso sextavado', 1.50, 1), (2, 'Parafuso de rosca', 2.00, 1),"
            "(3, 'Porca', 0.75, 0), (4, NULL, 5.00, 1), (5, 'Arruela lisa', 0.10, 1);"
            "ALTER TABLE public.produto OWNER TO brexo_user;"
            "CREATE TABLE public.sentinela (x int); INSERT INTO public.sentinela VALUES (1);"
            "ALTER TABLE public.sentinela OWNER TO brexo_user;"));
        plat::Application::instance().setOnException(
            [this](QObject*, const plat::Exception& e) { erros << e.message(); });
    }
    void TearDown() override { plat::Application::instance().setOnException(nullptr); }

    // Runs the steps once the dialog runs its modal loop. A dialog (or a message box in
    // front of it) still open 20 s later is closed, so a wrong step fails the test
    // instead of hanging it.
    static void quandoModal(JanelaPesquisa* janela, std::function<void()> passos) {
        auto* t = new QTimer(janela);
        t->setInterval(0);
        QObject::connect(t, &QTimer::timeout, [t, janela, passos] {
            if (QApplication::activeModalWidget() != janela || !janela->emExibicaoModal())
                return;
            t->stop();
            t->deleteLater();
            passos();
        });
        t->start();
        auto* limite = new QTimer(janela);
        limite->setSingleShot(true);
        QObject::connect(limite, &QTimer::timeout, [janela, limite] {
            limite->deleteLater();
            if (auto* caixa = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                ADD_FAILURE() << "message box left open: " << caixa->text().toStdString();
                caixa->done(QMessageBox::Ok);
            }
            if (janela->emExibicaoModal()) {
                ADD_FAILURE() << "dialog left open";
                janela->setModalResult(JanelaPesquisa::mrCancel);
            }
        });
        limite->start(20000);
    }

    // Answers the next message box (run from inside a step that opens one).
    static void quandoCaixa(std::function<void(QMessageBox*)> resposta) {
        auto* t = new QTimer;
        t->setInterval(0);
        auto prazo = std::make_shared<QElapsedTimer>();
        prazo->start();
        QObject::connect(t, &QTimer::timeout, [t, resposta, prazo] {
            auto* caixa = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!caixa && prazo->elapsed() < 20000)
                return;
            t->stop();
            t->deleteLater();
            if (!caixa) {
                ADD_FAILURE() << "no message box appeared";
                return;
            }
            resposta(caixa);
        });
        t->start();
    }
};
