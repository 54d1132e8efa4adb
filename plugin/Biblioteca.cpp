/*
 * Runs the life cycle of the library: start-up creates the shared windows, error form and data
 * module, hand-over attaches the host's database handle, and shut-down frees them. One flag
 * records whether start-up has run, and shut-down resets it so that start-up can run again. DBSync
 * uses the data module without testing it, so Iniciar must come first.
 */
#include "plugin/Biblioteca.h"

#include "platform/app/Application.h"
#include "platform/dbwidgets/DeferredUnits.h"
#include "reports/estorno/U_REstornoConsumoProprio.h"
#include "services/Servicos.h"
#include "session/U_Datamodule_Library.h"
#include "session/U_ParametrosSessao.h"
#include "ui/PesquisaGlobal.h"
#include "ui/U_Erro.h"

#include <QLocale>
#include <memory>

namespace Biblioteca {

namespace {
bool g_iniciada = false;

// Clears the reference before freeing, so it is never left dangling.
template <class T> void liberar(T*& referencia) {
    T* objeto = referencia;
    referencia = nullptr;
    delete objeto;
}
} // namespace

void Iniciar() {
    if (g_iniciada)
        return;
    // Set before the work below, so a call that arrives during start-up returns at once instead of
    // creating everything twice.
    g_iniciada = true;
    // Unit initialisations: web-service contracts, data types and JSON maps.
    Servicos::Registrar();
    plat::dbwidgets::runDeferredInitialization();
    auto& app = plat::Application::instance();
    PesquisaGlobal::CriarJanelas();
    F_Erro = app.own(std::make_unique<TF_Erro>());
    DataModule_Library = app.own(std::make_unique<TDataModule_Library>());
}

bool Iniciada() {
    return g_iniciada;
}

void DBSync(plat::db::Handle H) {
    plat::Application::instance().setOnException([](QObject* Sender, const plat::Exception& E) {
        if (F_Erro)
            F_Erro->Translate(Sender, E);
        else // after LibExit
            plat::Application::messageBox(E.message(), QStringLiteral("Erro"),
                                          QMessageBox::Critical);
    });
    plat::db::Database* db = DataModule_Library->Database1;
    db->closeDatasets();
    db->close();
    db->attach(H);
    // The session parameters are read while the handle is attached; their text is then set with
    // the database closed, and the same handle is attached again.
    const QString texto = LerParametrosSessao();
    db->close();
    db->setParamsText(texto);
    db->attach(H);
    bool ok = false;
    // Spaces are trimmed, so " 2 " selects language 2; missing or non-numeric text selects 1.
    int idioma = db->paramValue(QStringLiteral("LANGUAGE")).trimmed().toInt(&ok);
    if (!ok)
        idioma = 1;
    DataModule_Library->siLangDispatcher_Main.setActiveLanguage(idioma);
}

void ExibirRelatorio(bool modal) {
    auto& app = plat::Application::instance();
    TF_REstornoConsumoProprio* janela = app.own(TForm::Create<TF_REstornoConsumoProprio>());
    // The global names only the latest window; earlier ones stay with the application object.
    F_REstornoConsumoProprio = janela;
    janela->ExibirJanela(modal);
}

void Finalizar() {
    PesquisaGlobal::LiberarJanelas();
    liberar(F_Erro);
    liberar(DataModule_Library);
    plat::dbwidgets::runDeferredFinalization();
    // The shared objects are gone: an export called after this starts the library again
    // instead of reaching for them.
    g_iniciada = false;
}

void Descarregar() {
    plat::Application::destroyInstance();
    Servicos::Liberar();
    g_iniciada = false;
}

} // namespace Biblioteca
