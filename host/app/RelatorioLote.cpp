// Batch tool: runs one of the four computations for a company, year and month without a
// window, and writes the report as PDF (same layouts and header as the window) or the
// query's rows as CSV or XLSX; or writes the month's E111 line of the EFD ICMS/IPI.
#include "host/app/AcompanhamentoLote.h"
#include "host/app/BancoLote.h"
#include "host/app/CsvWriter.h"
#include "host/app/EfdLote.h"
#include "host/app/FechamentoLote.h"
#include "host/app/SaidasLote.h"
#include "host/app/TraducaoLinhaDeComando.h"
#include "platform/app/Exceptions.h"
#include "platform/db/ConnectionSettings.h"
#include "platform/db/DbError.h"
#include "platform/db/PgNative.h"
#include "platform/db/Query.h"
#include "platform/querysource/QueryRowSource.h"
#include "platform/querysource/StatementPartsSource.h"
#include "platform/report/OutputFile.h"
#include "platform/report/ReadAheadSource.h"
#include "platform/report/ReportRun.h"
#include "platform/report/RowSource.h"
#include "platform/report/XlsxWriter.h"
#include "reports/estorno/ConsultasEstorno.h"
#include "reports/estorno/LayoutsEstorno.h"
#include "reports/estorno/ListasEstorno.h"
#include "session/DireitoEmpresa.h"
#include "session/U_Datamodule_Library.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFile>
#include <QLocale>
#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

// Rows a spreadsheet sheet takes, the header included: a sheet's whole unless the tests ask
// for fewer (ESTORNO_TESTE_LINHAS_POR_FOLHA), to see a result go on to a second sheet
// without a million rows.
int linhasPorFolha() {
    bool ok = false;
    const int pedidas = qEnvironmentVariableIntValue("ESTORNO_TESTE_LINHAS_POR_FOLHA", &ok);
    return ok && pedidas >= 2 ? std::min(pedidas, plat::report::XlsxWriter::MaxSheetRows)
                              : plat::report::XlsxWriter::MaxSheetRows;
}

enum Saida { Ok = 0, ErroBanco = 1, ErroArgumentos = 2, SemDados = 3 };

struct ErroArgumento : plat::Exception {
    using plat::Exception::Exception;
};

// The library's data module on a connection of the tool's own, from settings that name a
// server (never libpq's defaults by accident).
std::unique_ptr<TDataModule_Library> abrirConexao() {
    plat::db::ConnectionSettings::load(QStringLiteral("estorno")).requireOrRaise();
    auto modulo = std::make_unique<TDataModule_Library>();
    DataModule_Library = modulo.get();
    modulo->Database1->open();
    avisarSeBancoAntigo(modulo->Database1->connection());
    return modulo;
}

// --efd: the month's E111 line instead of a report.
int executarEfd(const QCommandLineParser& args, int empresa, int digitado, const QString& mes,
                bool estornoCredito, const QString& arquivo) {
    if (arquivo.isEmpty())
        throw ErroArgumento(QStringLiteral("--efd precisa do nome do arquivo"));
    if (mes == QLatin1String("00"))
        throw ErroArgumento(QStringLiteral("--efd precisa de um mês de 01 a 12: a EFD é mensal"));
    for (const char* outra : {"pdf", "csv", "xlsx", "forma"})
        if (args.isSet(QString::fromLatin1(outra)))
            throw ErroArgumento(
                QStringLiteral("--efd não se combina com --%1").arg(QLatin1String(outra)));
    const auto modulo = abrirConexao();
    const AcompanhamentoLote acompanhamento(
        plat::db::nativeConnection(modulo->Database1->connection()));
    return escreverEfd(empresa, Estorno::anoDoRelatorio(digitado), mes, estornoCredito, arquivo);
}

int executar(const QCommandLineParser& args) {
    if (args.isSet(QStringLiteral("atualizar-banco")))
        return atualizarBanco();
    if (args.isSet(QStringLiteral("verificar-banco")))
        return verificarBanco();
    if (args.isSet(QStringLiteral("versao-banco")))
        return versaoBanco();
    if (args.isSet(QStringLiteral("fechamento-grupo")))
        return executarGrupoDoFechamento(args);
    if (args.isSet(QStringLiteral("fechamento")) || args.isSet(QStringLiteral("conferir"))) {
        abrirConexao(); // once, here: the groups' processes do not repeat the warning
        DataModule_Library = nullptr;
        return args.isSet(QStringLiteral("fechamento")) ? executarFechamento(args)
                                                        : executarConferir(args);
    }
    bool ok = false;
    const int empresa = args.value(QStringLiteral("empresa")).toInt(&ok);
    if (!ok)
        throw ErroArgumento(
            QStringLiteral("--empresa deve ser o código de uma empresa (um número inteiro)"));
    // one or two digits: the nearest century, as the window reads it (once connected)
    int ano = args.value(QStringLiteral("ano")).toInt(&ok);
    if (!ok || ano < 0 || ano > 9999)
        throw ErroArgumento(QStringLiteral("--ano deve ser um ano, como 2026"));
    QString mes = args.value(QStringLiteral("mes")).trimmed();
    if (mes.isEmpty())
        mes = QStringLiteral("00");
    if (mes.size() == 1)
        mes.prepend(QLatin1Char('0'));
    // Digits only: the number conversion would also take a sign ("+1").
    const bool digitos =
        std::all_of(mes.cbegin(), mes.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    const int numeroMes = mes.toInt(&ok);
    if (!digitos || !ok || numeroMes < 0 || numeroMes > 12 || mes.size() != 2)
        throw ErroArgumento(QStringLiteral("--mes deve ser 00 (todos os meses) ou de 01 a 12"));
    const QString tipo = args.value(QStringLiteral("tipo"));
    const QString forma = args.value(QStringLiteral("forma"));
    if (tipo != QLatin1String("consumo") && tipo != QLatin1String("credito"))
        throw ErroArgumento(QStringLiteral("--tipo deve ser consumo ou credito"));
    if (args.isSet(QStringLiteral("efd")))
        return executarEfd(args, empresa, ano, mes, tipo == QLatin1String("credito"),
                           args.value(QStringLiteral("efd")));
    if (forma != QLatin1String("sintetico") && forma != QLatin1String("analitico"))
        throw ErroArgumento(QStringLiteral("--forma deve ser sintetico ou analitico"));
    const QString pdf = args.value(QStringLiteral("pdf"));
    const QString csv = args.value(QStringLiteral("csv"));
    const QString xlsx = args.value(QStringLiteral("xlsx"));
    if (int(!pdf.isEmpty()) + int(!csv.isEmpty()) + int(!xlsx.isEmpty()) != 1)
        throw ErroArgumento(QStringLiteral(
            "informe um só destino: --pdf ARQUIVO, --csv ARQUIVO ou --xlsx ARQUIVO"));

    const Estorno::Relatorio& escolha = Estorno::relatorio(
        forma == QLatin1String("analitico") ? Estorno::Forma::Analitico : Estorno::Forma::Sintetico,
        tipo == QLatin1String("consumo") ? Estorno::Tipo::ConsumoProprio
                                         : Estorno::Tipo::EstornoCredito);

    const auto modulo = abrirConexao();
    ano = Estorno::anoDoRelatorio(ano);

    // The user's right to the company first, for every output, as the window offers only
    // the companies of its list. The header's look-ups come before the computation too: the
    // connection serves nothing else while its rows are coming.
    try {
        DireitoEmpresa::exigirVisivel(empresa);
    } catch (const DireitoEmpresa::SemPermissao& e) {
        throw ErroArgumento(e.message());
    }
    plat::db::PgConnection* conexao = plat::db::nativeConnection(modulo->Database1->connection());
    AcompanhamentoLote acompanhamento(conexao);
    const auto semDados = [] {
        std::fprintf(stderr,
                     "estorno-relatorio: Não há dados para a Impressão do Relatório para os "
                     "parâmetros informados.\n");
        return SemDados;
    };
    if (!pdf.isEmpty())
        return escreverPdf(escolha, empresa, ano, mes, pdf, acompanhamento) ? Ok : semDados();

    // A spreadsheet takes its parameters from the header, filled before the rows come.
    auto layout = escolha.criarLayout();
    if (!xlsx.isEmpty())
        Estorno::preencherCabecalho(escolha, *layout,
                                    Estorno::lerCabecalho(escolha, *layout, textoEmpresa(empresa),
                                                          QString::number(ano), textoMes(mes)));
    layout->pipeline().onRowsRead = [&](int linhas) { acompanhamento.linhas(linhas); };
    plat::db::Query consulta(nullptr, QStringLiteral("Data_Base"));
    consulta.setSql(Estorno::linhasConsulta(escolha.consulta));
    Estorno::vincularParametros(consulta, empresa, ano, mes);
    // Rows are taken as the server sends them (straight to the CSV, or into the layout's
    // compact store), never held whole by the connection.
    consulta.setUnidirectional(true);

    consulta.open();
    if (consulta.isEmpty())
        return semDados();

    if (!csv.isEmpty()) {
        // Replaces the file only once the new one is complete.
        plat::report::OutputFile arquivo(csv);
        arquivo.openOrRaise();
        escreverCsv(consulta, arquivo, [&](int linhas) { acompanhamento.linhas(linhas); });
        arquivo.commitOrRaise();
        return Ok;
    }

    layout->pipeline().setSource(std::make_unique<plat::querysource::QueryRowSource>(&consulta));
    plat::report::XlsxWriter::write(xlsx, *layout, linhasPorFolha());
    return Ok;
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
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("estorno-relatorio"));
    QApplication::setApplicationVersion(QStringLiteral(ESTORNO_VERSION));
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));

    TraducaoLinhaDeComando traducao;
    QApplication::installTranslator(&traducao);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Calcula um dos relatórios do \"Relatório de Estornos\" e o grava em PDF, ou grava as "
        "linhas em CSV ou XLSX; ou grava a linha E111 do mês da EFD ICMS/IPI (--efd); ou fecha "
        "o mês de todos os grupos de CNPJ (--fechamento) e confere um mês fechado "
        "(--conferir).\n"
        "A conexão é configurada em camadas, cada valor vindo da última que o tem: "
        "/etc/estorno/estorno.ini, ~/.config/estorno/estorno.ini (onde fica a senha do papel, "
        "com modo 0600) e as variáveis ESTORNO_*; ESTORNO_CONFIG indica o único arquivo a "
        "ler (veja estorno-relatorio(1)).\n"
        "Saída: 0 feito, 1 erro do banco de dados ou de arquivo, 2 argumentos inválidos ou uma "
        "empresa que não existe ou que o usuário não pode ver, ou um mês já fechado, 3 sem dados, "
        "4 o mês conferido mudou desde o fechamento."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOptions({
        {QStringLiteral("empresa"),
         QStringLiteral("Código da empresa (o relatório abrange o grupo do seu CNPJ)."),
         QStringLiteral("código")},
        {QStringLiteral("ano"), QStringLiteral("Ano calendário."), QStringLiteral("ano")},
        {QStringLiteral("mes"), QStringLiteral("Mês de 01 a 12, ou 00 para todos (o padrão)."),
         QStringLiteral("mês"), QStringLiteral("00")},
        {QStringLiteral("tipo"),
         QStringLiteral("consumo (consumo próprio) ou credito (créditos proporcionais às saídas "
                        "beneficiadas)."),
         QStringLiteral("tipo")},
        {QStringLiteral("forma"), QStringLiteral("sintetico ou analitico."),
         QStringLiteral("forma")},
        {QStringLiteral("pdf"),
         QStringLiteral("Grava o relatório neste arquivo PDF (- para a saída padrão)."),
         QStringLiteral("arquivo")},
        {QStringLiteral("csv"),
         QStringLiteral("Grava as linhas neste arquivo CSV (- para a saída padrão)."),
         QStringLiteral("arquivo")},
        {QStringLiteral("xlsx"),
         QStringLiteral("Grava as linhas nesta planilha XLSX (- para a saída padrão)."),
         QStringLiteral("arquivo")},
        {QStringLiteral("efd"),
         QStringLiteral(
             "Grava a linha E111 do mês (EFD ICMS/IPI) neste arquivo; pede --mes 01 a 12 e "
             "dispensa --forma."),
         QStringLiteral("arquivo")},
        {QStringLiteral("verificar-banco"),
         QStringLiteral("Verifica se o banco tem tudo o que os relatórios precisam (objetos e "
                        "colunas do sistema hospedeiro, objetos do plug-in, índices "
                        "recomendados); sai com 1 quando algo impede os relatórios.")},
        {QStringLiteral("versao-banco"),
         QStringLiteral("Diz se o banco precisa de --atualizar-banco: a versão dos objetos do "
                        "plug-in no banco e a deste programa.")},
        {QStringLiteral("atualizar-banco"),
         QStringLiteral("Instala ou atualiza os objetos do plug-in no banco (pede um usuário que "
                        "possa criar objetos).")},
    });
    parser.addOptions(opcoesFechamento());
    if (!parser.parse(QApplication::arguments())) {
        std::fprintf(stderr, "estorno-relatorio: %s\n", qPrintable(parser.errorText()));
        return ErroArgumentos;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        std::printf("%s", qPrintable(parser.helpText()));
        return Ok;
    }
    // The parser would keep the last of two values without a word.
    for (const QString& nome : parser.optionNames())
        if (parser.values(nome).size() > 1) {
            std::fprintf(stderr, "estorno-relatorio: --%s foi informado mais de uma vez\n",
                         qPrintable(nome));
            return ErroArgumentos;
        }
    if (parser.isSet(QStringLiteral("version"))) {
        std::printf("estorno-relatorio %s\n", ESTORNO_VERSION);
        return Ok;
    }
    // The database modes and the month close take their own arguments.
    const bool modoBanco = parser.isSet(QStringLiteral("verificar-banco")) ||
                           parser.isSet(QStringLiteral("versao-banco")) ||
                           parser.isSet(QStringLiteral("atualizar-banco")) ||
                           parser.isSet(QStringLiteral("fechamento")) ||
                           parser.isSet(QStringLiteral("conferir")) ||
                           parser.isSet(QStringLiteral("fechamento-grupo"));
    if (int(parser.isSet(QStringLiteral("fechamento"))) +
            int(parser.isSet(QStringLiteral("conferir"))) +
            int(parser.isSet(QStringLiteral("fechamento-grupo"))) >
        1) {
        std::fprintf(stderr, "estorno-relatorio: --fechamento e --conferir não se combinam\n");
        return ErroArgumentos;
    }
    for (const char* required : {"empresa", "ano", "tipo", "forma"})
        if (!modoBanco && !parser.isSet(QString::fromLatin1(required)) &&
            !(qstrcmp(required, "forma") == 0 && parser.isSet(QStringLiteral("efd")))) {
            std::fprintf(stderr, "estorno-relatorio: --%s é obrigatório (veja --help)\n", required);
            return ErroArgumentos;
        }
    try {
        return executar(parser);
    } catch (const ErroArgumento& e) {
        std::fprintf(stderr, "estorno-relatorio: %s\n", qPrintable(e.message()));
        return ErroArgumentos;
    } catch (const plat::db::EDatabaseError& e) {
        // a statement cancelled by Ctrl+C or SIGTERM says so, not the server's words
        try {
            AcompanhamentoLote::verificar();
        } catch (const plat::Exception& interrupcao) {
            std::fprintf(stderr, "estorno-relatorio: %s\n", qPrintable(interrupcao.message()));
            return ErroBanco;
        }
        std::fprintf(stderr, "estorno-relatorio: erro no banco de dados: %s\n",
                     qPrintable(e.message()));
        return ErroBanco;
    } catch (const plat::Exception& e) {
        std::fprintf(stderr, "estorno-relatorio: %s\n", qPrintable(e.message()));
        return ErroBanco;
    }
}
