/*
 * Turns the command line into one checked Opcoes, or raises ErroDeArgumento with the message to
 * show. lerOpcoes settles help, version and the database modes, allows one main mode at a time and
 * passes the parser to that mode's reader, which checks its options and fills its fields. Only
 * form and combinations are judged: no file is opened and no database asked, so the year stays
 * text until the server's year is known. The help text comes from the same parser setup.
 */
#include "tools/estorno-relatorio/Opcoes.h"

#include "reports/estorno/Periodo.h"

#include <QCommandLineParser>
#include <algorithm>
#include <cstdio>
#include <initializer_list>

namespace {

// An entry with a third part takes a value, and that part is the value's name in the help; an
// entry without it is a flag, read with isSet. The readers below look options up by these literal
// names, so a renamed entry must be renamed there too: the parser only warns about a name it lacks
// and answers as if the option were not given.
QList<QCommandLineOption> opcoes() {
    QList<QCommandLineOption> lista{
        {QStringLiteral("empresa"),
         QStringLiteral("Código da empresa (o relatório abrange o grupo do seu CNPJ)."),
         QStringLiteral("código")},
        {QStringLiteral("ano"),
         QStringLiteral("Ano calendário. Com dois dígitos, o do século mais próximo do ano do "
                        "servidor."),
         QStringLiteral("ano")},
        {QStringLiteral("mes"), QStringLiteral("Mês de 01 a 12, ou 00 para todos (o padrão)."),
         QStringLiteral("mês")},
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
        {QStringLiteral("aplicar-efd"),
         QStringLiteral("Lê o arquivo da EFD ICMS/IPI que o ERP gerou para a empresa e o mês "
                        "(--empresa, --ano, --mes 01 a 12), verifica-o e grava em --saida-efd o "
                        "arquivo com as linhas E111 de cada tipo de estorno configurado, o E110 e "
                        "o E116 refeitos; nada é gravado quando a entrada ou a saída tem "
                        "problemas."),
         QStringLiteral("arquivo")},
        {QStringLiteral("saida-efd"),
         QStringLiteral("Arquivo gravado por --aplicar-efd (pode ser o de entrada; - para a saída "
                        "padrão)."),
         QStringLiteral("arquivo")},
        {QStringLiteral("e113"),
         QStringLiteral("Com --aplicar-efd ou --pasta-efd: grava também os documentos de cada "
                        "ajuste (E113), do relatório analítico do mês.")},
        {QStringLiteral("omitir-faltantes"),
         QStringLiteral("Com --e113: deixa de fora os documentos que o arquivo não tem, em vez de "
                        "não gravar nada.")},
        {QStringLiteral("verificar-efd"),
         QStringLiteral("Verifica um arquivo da EFD ICMS/IPI: mostra cada problema com o número "
                        "da sua linha e sai com 1; nada mostra num arquivo sem problemas."),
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
        {QStringLiteral("fechamento"),
         QStringLiteral("Fecha o mês (--ano, --mes) de todos os grupos de CNPJ: grava em "
                        "--pasta/AAAA-MM os relatórios em PDF e XLSX, as linhas E111, "
                        "resumo.csv, resumo.pdf e manifesto.sha256, e registra o fechamento no "
                        "banco.")},
        {QStringLiteral("conferir"),
         QStringLiteral("Refaz o mês fechado (--ano, --mes) e o compara com o registro do "
                        "fechamento; sai com 4 quando um valor ou um documento mudou.")},
        {QStringLiteral("pasta"), QStringLiteral("Pasta dos fechamentos (--fechamento)."),
         QStringLiteral("pasta")},
        {QStringLiteral("paralelo"),
         QStringLiteral("Conexões ao banco usadas ao mesmo tempo no fechamento (padrão 2)."),
         QStringLiteral("n")},
        {QStringLiteral("empresas"),
         QStringLiteral("Só os grupos destas empresas (códigos separados por vírgula), em vez "
                        "de todas as que o usuário pode ver."),
         QStringLiteral("lista")},
        {QStringLiteral("refazer"),
         QStringLiteral("Fecha de novo um mês já fechado, substituindo o fechamento anterior.")},
        {QStringLiteral("pasta-efd"),
         QStringLiteral("Com --fechamento: pasta dos arquivos da EFD ICMS/IPI gerados pelo ERP; "
                        "o do CNPJ e do mês de cada grupo é aplicado e gravado na pasta do grupo "
                        "(um grupo sem arquivo é anotado no resumo)."),
         QStringLiteral("pasta")},
    };
    // The close runs each group in a process of its own through these.
    for (const auto& [nome, valor] :
         {std::pair{"fechamento-grupo", "empresa"}, std::pair{"posicao-principal", "lsn"},
          std::pair{"processo-pai", "pid"}, std::pair{"somente-registro", ""}}) {
        // An entry whose value name is empty becomes a flag; the others, such as processo-pai with
        // pid, take a value.
        QCommandLineOption o = *valor ? QCommandLineOption(QString::fromLatin1(nome), QString(),
                                                           QString::fromLatin1(valor))
                                      : QCommandLineOption(QString::fromLatin1(nome), QString());
        o.setFlags(QCommandLineOption::HiddenFromHelp);
        lista << o;
    }
    return lista;
}

// Used for both parsing and help, so the two cannot drift apart. The exit codes in the description
// are what scripts go by: a change to the codes returned by a mode, such as the 2 and 3 of
// escreverEfd, has to be made here too.
void prepararParser(QCommandLineParser& parser) {
    parser.setApplicationDescription(QStringLiteral(
        "Calcula um dos relatórios do \"Relatório de Estornos\" e o grava em PDF, ou grava as "
        "linhas em CSV ou XLSX; ou grava a linha E111 do mês da EFD ICMS/IPI (--efd), aplica os "
        "ajustes do mês ao arquivo da EFD do ERP (--aplicar-efd) e verifica um arquivo da EFD "
        "(--verificar-efd); ou fecha o mês de todos os grupos de CNPJ (--fechamento) e confere "
        "um mês fechado (--conferir).\n"
        "A conexão é configurada em camadas, cada valor vindo da última que o tem: "
        "/etc/estorno/estorno.ini, ~/.config/estorno/estorno.ini (onde fica a senha do papel, "
        "com modo 0600) e as variáveis ESTORNO_*; ESTORNO_CONFIG indica o único arquivo a "
        "ler (veja estorno-relatorio(1)).\n"
        "Saída: 0 feito, 1 erro do banco de dados ou de arquivo, ou problemas no arquivo da EFD, "
        "2 argumentos inválidos ou uma empresa que não existe ou que o usuário não pode ver, um "
        "mês já fechado, ou um arquivo da EFD que não é da empresa e do mês, 3 sem dados, 4 o mês "
        "conferido mudou desde o fechamento."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOptions(opcoes());
}

// The whole value must be a number once the spaces at its ends are dropped: "12a", an absent value
// and one too big for an int all raise mensagem. No range is checked, so -5 is returned as it is
// and a caller with limits tests them itself.
int inteiro(const QCommandLineParser& p, const char* nome, const QString& mensagem) {
    bool ok = false;
    const int n = p.value(QString::fromLatin1(nome)).trimmed().toInt(&ok);
    if (!ok)
        throw ErroDeArgumento(mensagem);
    return n;
}

// Gives the codes in ascending order without repeats: "3, 1,3" has three parts, the second 3 is
// skipped and the result is 1, 3. An empty part is an error, so "1,,3" and a trailing comma are
// refused. Zero is accepted, a negative code is not.
QList<int> lerEmpresas(const QString& texto) {
    QList<int> empresas;
    for (const QString& parte : texto.split(u',')) {
        bool ok = false;
        const int e = parte.trimmed().toInt(&ok);
        if (!ok || e < 0)
            throw ErroDeArgumento(QStringLiteral("--empresas deve ser uma lista de códigos de "
                                                 "empresa separados por vírgula, como 1,3"));
        if (!empresas.contains(e))
            empresas.append(e);
    }
    std::sort(empresas.begin(), empresas.end());
    return empresas;
}

// The year's form only: its century is read once the server's year is known.
QString lerAno(const QCommandLineParser& p, bool obrigatorio) {
    const QString ano = p.value(QStringLiteral("ano")).trimmed();
    // The 2000 only serves the check of the form: the year read with it is dropped and the typed
    // text returned, for periodoDasOpcoes to read again with the server's year. With obrigatorio
    // the check also runs when --ano was not given.
    if ((obrigatorio || p.isSet(QStringLiteral("ano"))) &&
        !Estorno::Periodo::lerAno(ano, 2000).has_value())
        throw ErroDeArgumento(QStringLiteral("--ano deve ser um ano, como 2026"));
    return ano;
}

// Refuses the first of these options that is set: it has no place in the mode named.
void recusarCom(const QCommandLineParser& p, const char* modo,
                std::initializer_list<const char*> outras) {
    // An option given with an empty value counts as set and is refused too. The order of the list
    // decides which one the message names.
    for (const char* outra : outras)
        if (p.isSet(QString::fromLatin1(outra)))
            throw ErroDeArgumento(QStringLiteral("--%1 não se combina com --%2")
                                      .arg(QLatin1String(modo), QLatin1String(outra)));
}

// --e113 and --omitir-faltantes, where the mode applies an EFD file.
void lerOpcoesEfd(const QCommandLineParser& p, Opcoes& o) {
    o.e113 = p.isSet(QStringLiteral("e113"));
    o.omitirFaltantes = p.isSet(QStringLiteral("omitir-faltantes"));
    if (o.omitirFaltantes && !o.e113)
        throw ErroDeArgumento(QStringLiteral("--omitir-faltantes só vale com --e113"));
}

// Options of other modes are refused first, so a mixed command hears about the combination and not
// about some missing value.
void lerAplicarEfd(const QCommandLineParser& p, Opcoes& o) {
    recusarCom(p, "aplicar-efd", {"tipo", "forma", "pdf", "csv", "xlsx", "pasta-efd"});
    for (const char* obrigatorio : {"empresa", "ano"})
        if (!p.isSet(QString::fromLatin1(obrigatorio)))
            throw ErroDeArgumento(
                QStringLiteral("--%1 é obrigatório (veja --help)").arg(QLatin1String(obrigatorio)));
    o.empresa = inteiro(p, "empresa",
                        QStringLiteral("--empresa deve ser o código de uma empresa (um número "
                                       "inteiro)"));
    o.ano = lerAno(p, true);
    // The false leaves 00 out, where lerRelatorio passes true and takes it. The isSet test below
    // refuses a month that was not given, whatever lerMes makes of the empty text.
    const auto mes = Estorno::Periodo::lerMes(p.value(QStringLiteral("mes")), false);
    if (!p.isSet(QStringLiteral("mes")) || !mes)
        throw ErroDeArgumento(
            QStringLiteral("--aplicar-efd precisa de um mês de 01 a 12: a EFD é mensal"));
    o.mes = *mes;
    o.efdEntrada = p.value(QStringLiteral("aplicar-efd"));
    o.efdSaida = p.value(QStringLiteral("saida-efd"));
    if (o.efdEntrada.isEmpty())
        throw ErroDeArgumento(QStringLiteral("--aplicar-efd precisa do nome do arquivo do ERP"));
    // The file is read twice: once to check it and find what the adjustment needs, then to
    // write.
    if (o.efdEntrada == QLatin1String("-"))
        throw ErroDeArgumento(QStringLiteral("--aplicar-efd lê o arquivo duas vezes: informe um "
                                             "arquivo, não a entrada padrão"));
    if (o.efdSaida.isEmpty())
        throw ErroDeArgumento(QStringLiteral("--aplicar-efd precisa de --saida-efd ARQUIVO"));
    lerOpcoesEfd(p, o);
}

// The check takes the file alone. Company, period and outputs are refused instead of ignored, so
// that nobody believes the file was compared with them.
void lerVerificarEfd(const QCommandLineParser& p, Opcoes& o) {
    recusarCom(p, "verificar-efd",
               {"empresa", "ano", "mes", "tipo", "forma", "pdf", "csv", "xlsx", "saida-efd", "e113",
                "omitir-faltantes", "pasta", "pasta-efd"});
    o.efdEntrada = p.value(QStringLiteral("verificar-efd"));
    if (o.efdEntrada.isEmpty())
        throw ErroDeArgumento(QStringLiteral("--verificar-efd precisa do nome do arquivo"));
}

// Serves Fechamento, Conferir and GrupoFechamento, told apart by o.modo, which must be set before
// the call. The period, --paralelo, --empresas, --pasta and --refazer are read for the three of
// them, and the tests that follow refuse what does not suit the mode.
void lerFechamento(const QCommandLineParser& p, Opcoes& o) {
    o.ano = lerAno(p, true);
    const auto mes = Estorno::Periodo::lerMes(p.value(QStringLiteral("mes")), false);
    if (!p.isSet(QStringLiteral("mes")) || !mes)
        throw ErroDeArgumento(QStringLiteral("--mes deve ser um mês de 01 a 12: o fechamento é "
                                             "mensal"));
    o.mes = *mes;
    if (p.isSet(QStringLiteral("paralelo"))) {
        // inteiro refuses what is not a number and the next test what is out of range: 0 and 65
        // fail, 1 and 64 pass. Without the option, the field keeps the value Opcoes starts with.
        o.paralelo = inteiro(p, "paralelo", QStringLiteral("--paralelo deve ser de 1 a 64"));
        if (o.paralelo < 1 || o.paralelo > 64)
            throw ErroDeArgumento(QStringLiteral("--paralelo deve ser de 1 a 64"));
    }
    if (p.isSet(QStringLiteral("empresas")))
        o.empresas = lerEmpresas(p.value(QStringLiteral("empresas")));
    o.pasta = p.value(QStringLiteral("pasta"));
    o.refazer = p.isSet(QStringLiteral("refazer"));
    if (o.modo == Opcoes::Modo::Fechamento && o.pasta.isEmpty())
        throw ErroDeArgumento(QStringLiteral("--fechamento precisa de --pasta PASTA"));
    if (o.modo == Opcoes::Modo::Conferir && o.refazer)
        throw ErroDeArgumento(QStringLiteral("--refazer é só do --fechamento"));
    if (p.isSet(QStringLiteral("pasta-efd"))) {
        if (o.modo != Opcoes::Modo::Fechamento)
            throw ErroDeArgumento(QStringLiteral("--pasta-efd é só do --fechamento"));
        o.pastaEfd = p.value(QStringLiteral("pasta-efd"));
        if (o.pastaEfd.isEmpty())
            throw ErroDeArgumento(QStringLiteral("--pasta-efd precisa do nome da pasta"));
        // Read only along with --pasta-efd; without it, lerOpcoes has already refused these two
        // flags for the close.
        lerOpcoesEfd(p, o);
    }
    // The process of one group, run by the close itself. Its errors share one message, that the
    // option belongs to the close, instead of explaining options the help does not show.
    if (o.modo == Opcoes::Modo::GrupoFechamento) {
        o.grupoEmpresa = inteiro(p, "fechamento-grupo",
                                 QStringLiteral("--fechamento-grupo é só para o fechamento"));
        o.somenteRegistro = p.isSet(QStringLiteral("somente-registro"));
        o.posicaoPrincipal = p.value(QStringLiteral("posicao-principal"));
        // No ok flag is asked for, so an absent or unreadable number becomes 0 without an error.
        o.processoPai = p.value(QStringLiteral("processo-pai")).toLongLong();
        const QString tipo = p.value(QStringLiteral("tipo"));
        // The folder may be missing only with --somente-registro; the type is needed either way.
        // Past this test tipo is one of two words, so credito false means consumo.
        if ((!o.somenteRegistro && o.pasta.isEmpty()) ||
            (tipo != QLatin1String("consumo") && tipo != QLatin1String("credito")))
            throw ErroDeArgumento(QStringLiteral("--fechamento-grupo é só para o fechamento"));
        o.credito = tipo == QLatin1String("credito");
    }
}

// Reads a report as well as the --efd line, since both need company, year, month and type. Those
// are checked first; --efd then sets its own mode and returns, and only a report goes on to its
// form and destination.
void lerRelatorio(const QCommandLineParser& p, Opcoes& o) {
    for (const char* obrigatorio : {"empresa", "ano", "tipo"})
        if (!p.isSet(QString::fromLatin1(obrigatorio)))
            throw ErroDeArgumento(
                QStringLiteral("--%1 é obrigatório (veja --help)").arg(QLatin1String(obrigatorio)));
    // With --efd the form may be missing here, and is refused further down if it was given.
    if (!p.isSet(QStringLiteral("forma")) && !p.isSet(QStringLiteral("efd")))
        throw ErroDeArgumento(QStringLiteral("--forma é obrigatório (veja --help)"));
    o.empresa = inteiro(p, "empresa",
                        QStringLiteral("--empresa deve ser o código de uma empresa (um número "
                                       "inteiro)"));
    o.ano = lerAno(p, true);
    const auto mes = Estorno::Periodo::lerMes(p.value(QStringLiteral("mes")), true);
    if (!mes)
        throw ErroDeArgumento(QStringLiteral("--mes deve ser 00 (todos os meses) ou de 01 a 12"));
    o.mes = *mes;
    const QString tipo = p.value(QStringLiteral("tipo"));
    if (tipo != QLatin1String("consumo") && tipo != QLatin1String("credito"))
        throw ErroDeArgumento(QStringLiteral("--tipo deve ser consumo ou credito"));
    o.credito = tipo == QLatin1String("credito");
    if (p.isSet(QStringLiteral("efd"))) {
        o.modo = Opcoes::Modo::LinhaE111;
        o.efd = p.value(QStringLiteral("efd"));
        if (o.efd.isEmpty())
            throw ErroDeArgumento(QStringLiteral("--efd precisa do nome do arquivo"));
        if (o.mes == QLatin1String("00"))
            throw ErroDeArgumento(
                QStringLiteral("--efd precisa de um mês de 01 a 12: a EFD é mensal"));
        for (const char* outra : {"pdf", "csv", "xlsx", "forma"})
            if (p.isSet(QString::fromLatin1(outra)))
                throw ErroDeArgumento(
                    QStringLiteral("--efd não se combina com --%1").arg(QLatin1String(outra)));
        // Leaving here keeps the line away from the count of destinations below, which would
        // refuse it for having none.
        return;
    }
    const QString forma = p.value(QStringLiteral("forma"));
    if (forma != QLatin1String("sintetico") && forma != QLatin1String("analitico"))
        throw ErroDeArgumento(QStringLiteral("--forma deve ser sintetico ou analitico"));
    o.analitico = forma == QLatin1String("analitico");
    o.pdf = p.value(QStringLiteral("pdf"));
    o.csv = p.value(QStringLiteral("csv"));
    o.xlsx = p.value(QStringLiteral("xlsx"));
    // Counts the names that are filled in: no destination gives 0, --pdf with --csv gives 2, and
    // both are refused. An option with an empty value counts as not given.
    if (int(!o.pdf.isEmpty()) + int(!o.csv.isEmpty()) + int(!o.xlsx.isEmpty()) != 1)
        throw ErroDeArgumento(QStringLiteral(
            "informe um só destino: --pdf ARQUIVO, --csv ARQUIVO ou --xlsx ARQUIVO"));
}

} // namespace

// A chain of early returns in which the order matters. Help comes before the other tests, so it is
// shown even beside a repeated option or a stray argument, though not beside an option the parser
// does not know. Each later step relies on what the earlier ones refused or returned.
Opcoes lerOpcoes(const QStringList& argumentos) {
    QCommandLineParser p;
    prepararParser(p);
    // parse, unlike process, does not end the program on a bad option, so the caller decides how
    // to report it.
    if (!p.parse(argumentos))
        throw ErroDeArgumento(p.errorText());
    Opcoes o;
    if (p.isSet(QStringLiteral("help"))) {
        o.modo = Opcoes::Modo::Ajuda;
        return o;
    }
    // The parser would keep the last of two values without a word.
    for (const QString& nome : p.optionNames())
        if (p.values(nome).size() > 1)
            throw ErroDeArgumento(QStringLiteral("--%1 foi informado mais de uma vez").arg(nome));
    // The test above counts values: --ano 2025 --ano 2026 is refused, while a flag such as
    // --refazer holds no value and may be repeated.
    if (p.isSet(QStringLiteral("version"))) {
        o.modo = Opcoes::Modo::Versao;
        return o;
    }
    if (!p.positionalArguments().isEmpty())
        throw ErroDeArgumento(QStringLiteral("argumento inesperado: %1 (veja --help)")
                                  .arg(p.positionalArguments().first()));
    // The three database modes return without looking at the options left; if two are given, the
    // first one tested wins.
    if (p.isSet(QStringLiteral("atualizar-banco"))) {
        o.modo = Opcoes::Modo::AtualizarBanco;
        return o;
    }
    if (p.isSet(QStringLiteral("verificar-banco"))) {
        o.modo = Opcoes::Modo::VerificarBanco;
        return o;
    }
    if (p.isSet(QStringLiteral("versao-banco"))) {
        o.modo = Opcoes::Modo::VersaoBanco;
        return o;
    }
    // One mode at a time.
    QStringList modos;
    // Names are gathered in the order of this list, not as typed, so --efd x --conferir is
    // reported as --conferir e --efd. Later tests look only at modos[0], which is enough once a
    // second entry has been refused.
    for (const char* modo :
         {"fechamento", "conferir", "fechamento-grupo", "aplicar-efd", "verificar-efd", "efd"})
        if (p.isSet(QString::fromLatin1(modo)))
            modos << QStringLiteral("--") + QString::fromLatin1(modo);
    if (modos.size() > 1)
        throw ErroDeArgumento(QStringLiteral("%1 e %2 não se combinam").arg(modos[0], modos[1]));
    // What only applies an EFD file has no place elsewhere.
    if (!p.isSet(QStringLiteral("aplicar-efd")) && !p.isSet(QStringLiteral("pasta-efd"))) {
        if (p.isSet(QStringLiteral("saida-efd")))
            throw ErroDeArgumento(QStringLiteral("--saida-efd é só do --aplicar-efd"));
        // --verificar-efd is let through because lerVerificarEfd refuses both flags itself, naming
        // the pair that does not combine.
        for (const char* so : {"e113", "omitir-faltantes"})
            if (p.isSet(QString::fromLatin1(so)) && !p.isSet(QStringLiteral("verificar-efd")))
                throw ErroDeArgumento(
                    QStringLiteral("--%1 é só do --aplicar-efd e do --fechamento com --pasta-efd")
                        .arg(QLatin1String(so)));
    }
    if (p.isSet(QStringLiteral("aplicar-efd"))) {
        o.modo = Opcoes::Modo::AplicarEfd;
        lerAplicarEfd(p, o);
        return o;
    }
    if (p.isSet(QStringLiteral("verificar-efd"))) {
        o.modo = Opcoes::Modo::VerificarEfd;
        lerVerificarEfd(p, o);
        return o;
    }
    // lerRelatorio never looks at --pasta-efd, so it is refused here for a report or an --efd
    // line; lerFechamento refuses it for its other two modes.
    if (p.isSet(QStringLiteral("pasta-efd")) &&
        (modos.isEmpty() || modos[0] == QLatin1String("--efd")))
        throw ErroDeArgumento(QStringLiteral("--pasta-efd é só do --fechamento"));
    if (!modos.isEmpty() && modos[0] != QLatin1String("--efd")) {
        // One of the three is certainly set, because the two EFD file modes have returned above
        // and the test excludes --efd. That is why the last case needs no check of its own.
        o.modo = p.isSet(QStringLiteral("fechamento")) ? Opcoes::Modo::Fechamento
                 : p.isSet(QStringLiteral("conferir")) ? Opcoes::Modo::Conferir
                                                       : Opcoes::Modo::GrupoFechamento;
        lerFechamento(p, o);
        return o;
    }
    // With no mode option this is a report, and o.modo keeps its initial value; an empty command
    // line ends here with the message that --empresa is required.
    lerRelatorio(p, o);
    return o;
}

// helpText needs only the options to be defined, so nothing is parsed and the text can be had even
// after lerOpcoes has refused the command line. Printing is left to the caller.
QString textoDeAjuda() {
    QCommandLineParser p;
    prepararParser(p);
    return p.helpText();
}

// Standard error keeps messages out of a report or file sent to standard output with "-".
void erro(const QString& texto) {
    std::fprintf(stderr, "estorno-relatorio: %s\n", qPrintable(texto));
}
