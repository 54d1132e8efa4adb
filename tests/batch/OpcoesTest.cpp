// The batch tool's command line as it is read before anything connects: each mode's
// arguments, and every bad one refused with the message the user sees (exit 2). The period's
// reading is the one the window, the E111 line and the month close share.
#include "tools/estorno-relatorio/Opcoes.h"
#include "reports/estorno/Periodo.h"

#include <gtest/gtest.h>

namespace {

using Modo = Opcoes::Modo;

// Puts the program's name in front, as in a real argument list, so each test writes only what the
// user types after it.
QStringList argv(std::initializer_list<const char*> partes) {
    QStringList a{QStringLiteral("estorno-relatorio")};
    for (const char* p : partes)
        a << QString::fromUtf8(p);
    return a;
}

TEST(Opcoes, EachModeReadsItsArguments) {
    // The month is normalised to two digits, "3" becoming "03", while the year stays as typed.
    const Opcoes pdf = lerOpcoes(argv({"--empresa", "3", "--ano", "26", "--mes", "3", "--tipo",
                                       "credito", "--forma", "analitico", "--pdf", "a.pdf"}));
    EXPECT_EQ(pdf.modo, Modo::Relatorio);
    EXPECT_EQ(pdf.empresa, 3);
    EXPECT_EQ(pdf.ano, QStringLiteral("26")); // its century once the server's year is known
    EXPECT_EQ(pdf.mes, QStringLiteral("03"));
    EXPECT_TRUE(pdf.credito);
    EXPECT_TRUE(pdf.analitico);
    EXPECT_EQ(pdf.pdf, QStringLiteral("a.pdf"));

    // Without --mes the month is "00", which stands for the whole year.
    const Opcoes ano = lerOpcoes(argv({"--empresa", "1", "--ano", "2026", "--tipo", "consumo",
                                       "--forma", "sintetico", "--csv", "-"}));
    EXPECT_EQ(ano.mes, QStringLiteral("00"));
    EXPECT_FALSE(ano.credito);
    EXPECT_EQ(ano.csv, QStringLiteral("-"));

    // There is no mode option here: --efd as the destination is what turns the run into the E111
    // line, and it needs a month but no --forma.
    const Opcoes e111 = lerOpcoes(argv(
        {"--empresa", "1", "--ano", "2026", "--mes", "12", "--tipo", "consumo", "--efd", "e"}));
    EXPECT_EQ(e111.modo, Modo::LinhaE111);
    EXPECT_EQ(e111.efd, QStringLiteral("e"));

    // "-" is accepted as the output file. As the input file of --aplicar-efd it is refused, as the
    // next test shows.
    const Opcoes aplicar =
        lerOpcoes(argv({"--aplicar-efd", "erp.txt", "--saida-efd", "-", "--empresa", "1", "--ano",
                        "26", "--mes", "5", "--e113", "--omitir-faltantes"}));
    EXPECT_EQ(aplicar.modo, Modo::AplicarEfd);
    EXPECT_EQ(aplicar.efdEntrada, QStringLiteral("erp.txt"));
    EXPECT_EQ(aplicar.efdSaida, QStringLiteral("-"));
    EXPECT_EQ(aplicar.empresa, 1);
    EXPECT_EQ(aplicar.ano, QStringLiteral("26"));
    EXPECT_EQ(aplicar.mes, QStringLiteral("05"));
    EXPECT_TRUE(aplicar.e113);
    EXPECT_TRUE(aplicar.omitirFaltantes);
    // Both switches are off unless given. The same name for input and output is accepted at this
    // stage.
    const Opcoes semE113 = lerOpcoes(argv({"--aplicar-efd", "a.txt", "--saida-efd", "a.txt",
                                           "--empresa", "1", "--ano", "2026", "--mes", "12"}));
    EXPECT_FALSE(semE113.e113);
    EXPECT_FALSE(semE113.omitirFaltantes);

    const Opcoes verificar = lerOpcoes(argv({"--verificar-efd", "erp.txt"}));
    EXPECT_EQ(verificar.modo, Modo::VerificarEfd);
    EXPECT_EQ(verificar.efdEntrada, QStringLiteral("erp.txt"));

    // --e113 goes with a close only because --pasta-efd is there too. Without that folder the same
    // switch is refused in the table below.
    const Opcoes fecharEfd = lerOpcoes(argv({"--fechamento", "--ano", "2026", "--mes", "05",
                                             "--pasta", "f", "--pasta-efd", "erp", "--e113"}));
    EXPECT_EQ(fecharEfd.modo, Modo::Fechamento);
    EXPECT_EQ(fecharEfd.pastaEfd, QStringLiteral("erp"));
    EXPECT_TRUE(fecharEfd.e113);
    EXPECT_FALSE(fecharEfd.omitirFaltantes);

    // The list "3, 1,3" comes out as 1 and 3: spaces are ignored, the repeated company counts once
    // and the result is in ascending order.
    const Opcoes fechar =
        lerOpcoes(argv({"--fechamento", "--ano", "26", "--mes", "08", "--pasta", "/srv/f",
                        "--empresas", "3, 1,3", "--paralelo", "4", "--refazer"}));
    EXPECT_EQ(fechar.modo, Modo::Fechamento);
    EXPECT_EQ(fechar.ano, QStringLiteral("26"));
    EXPECT_EQ(fechar.mes, QStringLiteral("08"));
    EXPECT_EQ(fechar.empresas, (QList<int>{1, 3}));
    EXPECT_EQ(fechar.paralelo, 4);
    EXPECT_TRUE(fechar.refazer);

    // Shows the defaults: two at a time for paralelo, and an empty list when no companies are
    // named.
    const Opcoes conferir = lerOpcoes(argv({"--conferir", "--ano", "2026", "--mes", "1"}));
    EXPECT_EQ(conferir.modo, Modo::Conferir);
    EXPECT_EQ(conferir.paralelo, 2);
    EXPECT_TRUE(conferir.empresas.isEmpty());

    // The company comes as the value of --fechamento-grupo itself and lands in grupoEmpresa, not
    // in empresa. Given without --somente-registro and --processo-pai, the option is refused.
    const Opcoes grupo =
        lerOpcoes(argv({"--fechamento-grupo", "7", "--tipo", "credito", "--ano", "2026", "--mes",
                        "02", "--somente-registro", "--processo-pai", "4242"}));
    EXPECT_EQ(grupo.modo, Modo::GrupoFechamento);
    EXPECT_EQ(grupo.grupoEmpresa, 7);
    EXPECT_TRUE(grupo.credito);
    EXPECT_EQ(grupo.processoPai, 4242);

    EXPECT_EQ(lerOpcoes(argv({"--verificar-banco"})).modo, Modo::VerificarBanco);
    EXPECT_EQ(lerOpcoes(argv({"--versao-banco"})).modo, Modo::VersaoBanco);
    EXPECT_EQ(lerOpcoes(argv({"--atualizar-banco"})).modo, Modo::AtualizarBanco);
    EXPECT_EQ(lerOpcoes(argv({"--help"})).modo, Modo::Ajuda);
    EXPECT_EQ(lerOpcoes(argv({"--version"})).modo, Modo::Versao);
}

// Many cases are a valid command with a single mistake, so the message shows which rule caught it.
// Where a command breaks two rules, the expected text also fixes which is told first:
// --aplicar-efd with both --tipo and --efd must name the clash with --efd, though --tipo alone is
// refused too. Likewise --aplicar-efd with --verificar-efd names the clash and not the missing
// --empresa.
TEST(Opcoes, BadArgumentsAreRefusedWithTheirMessage) {
    // Holding initializer_list members works here because the braces initialise the named array
    // directly, which keeps the lists' elements alive as long as ruins. A list copied out to
    // something that lives longer would point at nothing.
    const struct {
        std::initializer_list<const char*> args;
        // Only a part of the message, enough to identify the rule, so the rest of the wording can
        // change without touching this table.
        const char* mensagem;
    } ruins[] = {
        {{"--ano", "2026", "--tipo", "consumo", "--forma", "sintetico", "--pdf", "a"},
         "--empresa é obrigatório"},
        {{"--empresa", "x", "--ano", "2026", "--tipo", "consumo", "--forma", "sintetico", "--pdf",
          "a"},
         "--empresa deve ser"},
        {{"--empresa", "1", "--ano", "20x6", "--tipo", "consumo", "--forma", "sintetico", "--pdf",
          "a"},
         "--ano deve ser um ano"},
        {{"--empresa", "1", "--ano", "12345", "--tipo", "consumo", "--forma", "sintetico", "--pdf",
          "a"},
         "--ano deve ser um ano"},
        {{"--empresa", "1", "--ano", "2026", "--mes", "+1", "--tipo", "consumo", "--forma",
          "sintetico", "--pdf", "a"},
         "--mes deve ser 00"},
        {{"--empresa", "1", "--ano", "2026", "--mes", "13", "--tipo", "consumo", "--forma",
          "sintetico", "--pdf", "a"},
         "--mes deve ser 00"},
        {{"--empresa", "1", "--ano", "2026", "--tipo", "outro", "--forma", "sintetico", "--pdf",
          "a"},
         "--tipo deve ser"},
        {{"--empresa", "1", "--ano", "2026", "--tipo", "consumo", "--forma", "x", "--pdf", "a"},
         "--forma deve ser"},
        {{"--empresa", "1", "--ano", "2026", "--tipo", "consumo", "--forma", "sintetico"},
         "informe um só destino"},
        {{"--empresa", "1", "--ano", "2026", "--tipo", "consumo", "--forma", "sintetico", "--pdf",
          "a", "--csv", "b"},
         "informe um só destino"},
        {{"--empresa", "1", "--ano", "2026", "--tipo", "consumo", "--efd", "e"},
         "--efd precisa de um mês"},
        {{"--empresa", "1", "--ano", "2026", "--mes", "03", "--tipo", "consumo", "--efd", "e",
          "--forma", "analitico"},
         "--efd não se combina com --forma"},
        {{"--empresa", "1", "--empresa", "2", "--ano", "2026", "--tipo", "consumo", "--forma",
          "sintetico", "--pdf", "a"},
         "--empresa foi informado mais de uma vez"},
        {{"--sem-isto"}, "sem-isto"},
        {{"--fechamento", "--ano", "2026", "--mes", "00", "--pasta", "x"}, "--mes deve ser um mês"},
        {{"--fechamento", "--ano", "2026", "--pasta", "x"}, "--mes deve ser um mês"},
        {{"--fechamento", "--mes", "03", "--pasta", "x"}, "--ano deve ser um ano"},
        {{"--fechamento", "--ano", "2026", "--mes", "03"}, "precisa de --pasta"},
        {{"--fechamento", "--ano", "2026", "--mes", "03", "--pasta", "x", "--paralelo", "0"},
         "--paralelo deve ser"},
        {{"--fechamento", "--ano", "2026", "--mes", "03", "--pasta", "x", "--paralelo", "65"},
         "--paralelo deve ser"},
        {{"--fechamento", "--ano", "2026", "--mes", "03", "--pasta", "x", "--empresas", "1,a"},
         "--empresas deve ser"},
        {{"--conferir", "--fechamento", "--ano", "2026", "--mes", "03"}, "não se combinam"},
        {{"--conferir", "--ano", "2026", "--mes", "03", "--refazer"}, "--refazer é só"},
        {{"--fechamento-grupo", "1", "--ano", "2026", "--mes", "03", "--tipo", "consumo"},
         "--fechamento-grupo é só para o fechamento"},
        // The EFD file: applying it, checking it, and the close's folder of files.
        {{"--aplicar-efd", "e", "--saida-efd", "s", "--ano", "2026", "--mes", "05"},
         "--empresa é obrigatório"},
        {{"--aplicar-efd", "e", "--saida-efd", "s", "--empresa", "1", "--mes", "05"},
         "--ano é obrigatório"},
        {{"--aplicar-efd", "e", "--saida-efd", "s", "--empresa", "1", "--ano", "2026"},
         "--aplicar-efd precisa de um mês de 01 a 12"},
        {{"--aplicar-efd", "e", "--saida-efd", "s", "--empresa", "1", "--ano", "2026", "--mes",
          "00"},
         "--aplicar-efd precisa de um mês de 01 a 12"},
        {{"--aplicar-efd", "e", "--saida-efd", "s", "--empresa", "1", "--ano", "20x6", "--mes",
          "05"},
         "--ano deve ser um ano"},
        {{"--aplicar-efd", "e", "--empresa", "1", "--ano", "2026", "--mes", "05"},
         "precisa de --saida-efd"},
        {{"--aplicar-efd", "", "--saida-efd", "s", "--empresa", "1", "--ano", "2026", "--mes",
          "05"},
         "--aplicar-efd precisa do nome do arquivo"},
        {{"--aplicar-efd", "-", "--saida-efd", "s", "--empresa", "1", "--ano", "2026", "--mes",
          "05"},
         "não a entrada padrão"},
        {{"--aplicar-efd", "e", "--saida-efd", "s", "--empresa", "1", "--ano", "2026", "--mes",
          "05", "--tipo", "consumo"},
         "--aplicar-efd não se combina com --tipo"},
        {{"--aplicar-efd", "e", "--saida-efd", "s", "--empresa", "1", "--ano", "2026", "--mes",
          "05", "--pdf", "a.pdf"},
         "--aplicar-efd não se combina com --pdf"},
        {{"--aplicar-efd", "e", "--saida-efd", "s", "--empresa", "1", "--ano", "2026", "--mes",
          "05", "--omitir-faltantes"},
         "--omitir-faltantes só vale com --e113"},
        {{"--aplicar-efd", "e", "--saida-efd", "s", "--empresa", "1", "--ano", "2026", "--mes",
          "05", "--tipo", "consumo", "--efd", "x"},
         "--aplicar-efd e --efd não se combinam"},
        {{"--aplicar-efd", "e", "--verificar-efd", "e"}, "não se combinam"},
        {{"--verificar-efd", ""}, "--verificar-efd precisa do nome do arquivo"},
        {{"--verificar-efd", "e", "--empresa", "1"},
         "--verificar-efd não se combina com --empresa"},
        {{"--verificar-efd", "e", "--e113"}, "--verificar-efd não se combina com --e113"},
        {{"--empresa", "1", "--ano", "2026", "--mes", "03", "--tipo", "consumo", "--forma",
          "sintetico", "--pdf", "a", "--e113"},
         "--e113 é só do --aplicar-efd"},
        {{"--empresa", "1", "--ano", "2026", "--mes", "03", "--tipo", "consumo", "--efd", "e",
          "--saida-efd", "s"},
         "--saida-efd é só do --aplicar-efd"},
        {{"--empresa", "1", "--ano", "2026", "--mes", "03", "--tipo", "consumo", "--efd", "e",
          "--pasta-efd", "erp"},
         "--pasta-efd é só do --fechamento"},
        {{"--fechamento", "--ano", "2026", "--mes", "03", "--pasta", "x", "--e113"},
         "--e113 é só do --aplicar-efd"},
        {{"--fechamento", "--ano", "2026", "--mes", "03", "--pasta", "x", "--pasta-efd", "erp",
          "--omitir-faltantes"},
         "--omitir-faltantes só vale com --e113"},
        {{"--fechamento", "--ano", "2026", "--mes", "03", "--pasta", "x", "--pasta-efd", ""},
         "--pasta-efd precisa do nome da pasta"},
        {{"--conferir", "--ano", "2026", "--mes", "03", "--pasta-efd", "erp"},
         "--pasta-efd é só do --fechamento"},
    };
    for (const auto& [args, mensagem] : ruins) {
        const QStringList a = argv(args);
        // Only ErroDeArgumento counts as a refusal. Any other exception leaves the loop and fails
        // the test, so an argument error raised under another type does not pass.
        try {
            lerOpcoes(a);
            // Records the failure and goes on, where FAIL() would return and hide the results of
            // the remaining cases.
            ADD_FAILURE() << "accepted: " << a.join(u' ').toStdString();
        } catch (const ErroDeArgumento& e) {
            // The message on failure gives the whole command and what was actually said, as the
            // cases have no names.
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(mensagem)))
                << a.join(u' ').toStdString() << "\n"
                << e.message().toStdString();
        }
    }
}

TEST(Periodo, OneReadingOfWhatIsTyped) {
    using Estorno::Periodo;
    // A month is one or two digits, with spaces around it ignored: "3" gives "03" and " 12 " gives
    // "12", but "003" and "+1" are refused although they read as numbers in range.
    const struct {
        const char* mes;
        // Whether the whole year may be chosen. It decides the fate of "00": accepted and returned
        // as "00" when true, refused when false.
        bool anoTodo;
        const char* lido; // nullptr: refused
    } meses[] = {
        {"3", false, "03"},    {"03", false, "03"},   {" 12 ", false, "12"}, {"00", false, nullptr},
        {"", false, nullptr},  {"00", true, "00"},    {"", true, "00"},      {"0", true, "00"},
        {"13", true, nullptr}, {"+1", true, nullptr}, {"3a", true, nullptr}, {"003", true, nullptr},
    };
    for (const auto& [mes, anoTodo, lido] : meses) {
        const auto r = Periodo::lerMes(QString::fromLatin1(mes), anoTodo);
        // r is compared as an optional, without being opened, so a month wrongly refused is a
        // failed comparison and not an access to an empty value.
        if (lido)
            EXPECT_EQ(r, QString::fromLatin1(lido)) << mes;
        else
            EXPECT_FALSE(r.has_value()) << mes;
    }
    // Two digits or fewer get a century from the current year. In 2026, 49 gives 2049 but 50 gives
    // 1950 and 99 gives 1999; in 2080, 10 gives 2110. Four digits are taken as they stand, so
    // "0026" is the year 26 and not 2026. Five digits, a sign or a letter are refused.
    const struct {
        const char* ano;
        // The current year is handed in, so the expected centuries do not depend on the day the
        // test is run.
        int corrente;
        int lido; // 0: refused
    } anos[] = {
        {"2026", 2026, 2026}, {"26", 2026, 2026},   {"99", 2026, 1999}, {"49", 2026, 2049},
        {"50", 2026, 1950},   {"10", 2080, 2110},   {"0", 2026, 2000},  {"0026", 2026, 26},
        {"1", 2026, 2001},    {"9999", 2026, 9999}, {"12345", 2026, 0}, {"-5", 2026, 0},
        {"x", 2026, 0},       {"", 2026, 0},
    };
    for (const auto& [ano, corrente, lido] : anos) {
        const auto r = Periodo::lerAno(QString::fromLatin1(ano), corrente);
        if (lido)
            EXPECT_EQ(r, lido) << ano;
        else
            EXPECT_FALSE(r.has_value()) << ano;
    }
    // texto() is for reading: month and year, or the year alone when the month is "00". pasta()
    // puts the year first and pads it to four digits, so the year 26 gives 0026-03 and the names
    // keep one width.
    EXPECT_EQ((Periodo{2026, QStringLiteral("03")}).texto(), QStringLiteral("03/2026"));
    EXPECT_EQ((Periodo{26, QStringLiteral("03")}).pasta(), QStringLiteral("0026-03"));
    EXPECT_EQ((Periodo{2026, QStringLiteral("00")}).texto(), QStringLiteral("2026"));
}

} // namespace
