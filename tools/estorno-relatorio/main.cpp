// The batch tool: the options read once, one mode run, and every way out through one place.
#include "platform/app/TraducaoLinhaDeComando.h"
#include "platform/db/DbError.h"
#include "tools/estorno-relatorio/AcompanhamentoLote.h"
#include "tools/estorno-relatorio/BancoLote.h"
#include "tools/estorno-relatorio/EfdLote.h"
#include "tools/estorno-relatorio/Opcoes.h"
#include "tools/estorno-relatorio/RelatorioLote.h"
#include "tools/estorno-relatorio/fechamento/FechamentoLote.h"

#include <QGuiApplication>
#include <QLocale>
#include <cstdio>

namespace {

Saida executar(const Opcoes& opcoes) {
    switch (opcoes.modo) {
    case Opcoes::Modo::Ajuda:
        std::printf("%s", qPrintable(textoDeAjuda()));
        return Saida::Ok;
    case Opcoes::Modo::Versao:
        std::printf("estorno-relatorio %s\n", ESTORNO_VERSION);
        return Saida::Ok;
    case Opcoes::Modo::AtualizarBanco:
        return Saida(atualizarBanco());
    case Opcoes::Modo::VerificarBanco:
        return Saida(verificarBanco());
    case Opcoes::Modo::VersaoBanco:
        return Saida(versaoBanco());
    case Opcoes::Modo::Fechamento:
        return executarFechamento(opcoes);
    case Opcoes::Modo::Conferir:
        return executarConferir(opcoes);
    case Opcoes::Modo::GrupoFechamento:
        return executarGrupoDoFechamento(opcoes);
    case Opcoes::Modo::LinhaE111:
        return executarLinhaE111(opcoes);
    case Opcoes::Modo::AplicarEfd:
        return executarAplicarEfd(opcoes);
    case Opcoes::Modo::VerificarEfd:
        return executarVerificarEfd(opcoes);
    case Opcoes::Modo::Relatorio:
        return executarRelatorio(opcoes);
    }
    return Saida::Erro;
}

// The one way out of a run: its code, or the message of what stopped it.
Saida rodar(const QStringList& argumentos) {
    try {
        return executar(lerOpcoes(argumentos));
    } catch (const ErroDeArgumento& e) {
        erro(e.message());
        return Saida::Argumentos;
    } catch (const plat::db::EDatabaseError& e) {
        // a statement cancelled by Ctrl+C or SIGTERM says so, not the server's words
        try {
            AcompanhamentoLote::verificar();
        } catch (const plat::Exception& interrupcao) {
            erro(interrupcao.message());
            return Saida::Erro;
        }
        erro(QStringLiteral("erro no banco de dados: %1").arg(e.message()));
        return Saida::Erro;
    } catch (const plat::Exception& e) {
        erro(e.message());
        return Saida::Erro;
    }
}

QtMessageHandler g_avisosDoQt = nullptr;

// Qt warns when it finds no runtime folder, which it does not use here; under su, sudo or
// cron there is none, and that line would be the only one on standard error of a good run.
void semAvisoDaPastaDeExecucao(QtMsgType tipo, const QMessageLogContext& contexto,
                               const QString& texto) {
    if (tipo == QtWarningMsg &&
        texto.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set")))
        return;
    g_avisosDoQt(tipo, contexto, texto);
}

} // namespace

int main(int argc, char** argv) {
    g_avisosDoQt = qInstallMessageHandler(semAvisoDaPastaDeExecucao);
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The pages are painted with QtGui alone: no widget, so no desktop's libraries.
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("estorno-relatorio"));
    QGuiApplication::setApplicationVersion(QStringLiteral(ESTORNO_VERSION));
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    TraducaoLinhaDeComando traducao;
    QGuiApplication::installTranslator(&traducao);
    return int(rodar(QGuiApplication::arguments()));
}
