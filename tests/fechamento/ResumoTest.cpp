// The close's summary page with the widest values the host allows: every word of resumo.pdf
// on its own, none over another nor beyond the paper, and resumo.csv's figures in cents.
#include "tools/estorno-relatorio/fechamento/Resumo.h"
#include "tests/support/PalavrasPdf.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using plat::report::Decimal;

// Groups as wide as the host makes them: a CNPJ of twenty characters, companies with six-digit
// codes, many of them in one group, figures in the hundreds of millions, negative too, and
// long notes.
struct Dados {
    std::vector<Grupo> grupos;
    std::vector<Figura> figuras;
    std::vector<LinhaResumo> linhas;

    explicit Dados(int quantos) {
        grupos.resize(size_t(quantos));
        figuras.resize(size_t(quantos) * 2);
        for (int g = 0; g < quantos; ++g) {
            Grupo& grupo = grupos[size_t(g)];
            grupo.cnpj = g % 2 ? QStringLiteral("WW.WWW.WWW/WWWW-WW99") : QString();
            for (int e = 0; e < (g == 0 ? 40 : 3); ++e)
                grupo.empresas << 999999 - g * 100 - e;
            std::sort(grupo.empresas.begin(), grupo.empresas.end());
            grupo.mesmosDigitos = g % 3 == 1;
            grupo.pasta = grupo.cnpj.isEmpty()
                              ? QStringLiteral("empresa-%1").arg(grupo.codigo())
                              : QStringLiteral("99-empresa-%1").arg(grupo.codigo());
            for (int k = 0; k < 2; ++k) {
                Figura& f = figuras[size_t(g * 2 + k)];
                f.tipo = k ? QStringLiteral("credito") : QStringLiteral("consumo");
                f.valor = Decimal::parse(k ? u"-999999999.994999" : u"999999999.994999");
                f.e111 = grupo.pasta + QStringLiteral("/E111-%1.txt").arg(f.tipo);
                f.observacao = g % 2 ? QStringLiteral("sem linhas no mês: relatórios analíticos "
                                                      "não gerados; E111 não gerado: nada a "
                                                      "estornar no mês")
                                     : QString();
                linhas.push_back({&grupo, &f, {}, {}});
            }
        }
    }
};

TEST(Resumo, TheWidestValuesPrintWholeAndApart) {
    for (const int quantos : {1, 4, 12}) {
        Dados dados(quantos);
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("resumo.pdf"));
        escreverResumoPdf(pdf, {2026, QStringLiteral("12")}, dados.linhas,
                          QStringLiteral("usuario_com_um_nome_muito_comprido_de_sessenta_e_tres_"
                                         "caracteres"));
        // Kept to be looked at, when asked.
        if (const QString amostras = qEnvironmentVariable("ESTORNO_SAMPLE_DIR");
            !amostras.isEmpty())
            QFile::copy(pdf, QStringLiteral("%1/resumo-%2-grupos.pdf").arg(amostras).arg(quantos));
        for (const QString& s : palavrasSobrepostas(pdf))
            ADD_FAILURE() << quantos << " grupos: " << s.toStdString();
        for (const QString& s : palavrasForaDaArea(pdf, 20))
            ADD_FAILURE() << quantos << " grupos: " << s.toStdString();
        // The filed figures print whole, to the cent.
        QStringList palavras;
        for (const PaginaPdf& p : paginasPdf(pdf))
            for (const PalavraPdf& w : p.palavras)
                palavras << w.texto;
        EXPECT_TRUE(palavras.contains(QStringLiteral("999.999.999,99"))) << quantos;
        EXPECT_TRUE(palavras.contains(QStringLiteral("-999.999.999,99"))) << quantos;
        // A note wraps between words: "E111" is never cut in two.
        EXPECT_FALSE(palavras.contains(QStringLiteral("E11"))) << quantos;
        // A file name is never broken in two: shortened, it keeps its end.
        for (const QString& w : palavras) {
            if (w.contains(QStringLiteral("empresa-")) && w.contains(u'/')) {
                EXPECT_TRUE(w.endsWith(QStringLiteral(".txt"))) << quantos << w.toStdString();
            }
        }
    }
}

TEST(Resumo, TheCsvCarriesTheFiguresAsFiledInCents) {
    Dados dados(2);
    dados.figuras[0].valor = Decimal::parse(u"20402.824080259846443227");
    dados.figuras[1].valor = Decimal::parse(u"7");
    dados.figuras[2].valor = Decimal::parse(u"-0.005");
    dados.figuras[3].valor = Decimal::parse(u"0");
    QTemporaryDir dir;
    const QString csv = dir.filePath(QStringLiteral("resumo.csv"));
    escreverResumoCsv(csv, dados.linhas);
    QFile f(csv);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList linhas =
        QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(linhas.size(), 5);
    // The fields of a line, quotes taken off (a company list or a note may hold commas).
    const auto campos = [](const QString& linha) {
        QStringList c{QString()};
        bool aspas = false;
        for (QChar ch : linha) {
            if (ch == u'"')
                aspas = !aspas;
            else if (ch == u',' && !aspas)
                c << QString();
            else
                c.last() += ch;
        }
        return c;
    };
    const auto valor = [&](int i) { return campos(linhas[i]).value(3); };
    EXPECT_EQ(valor(1), QStringLiteral("20402.82"));
    EXPECT_EQ(valor(2), QStringLiteral("7.00"));
    EXPECT_EQ(valor(3), QStringLiteral("-0.01"));
    EXPECT_EQ(valor(4), QStringLiteral("0.00"));
    EXPECT_TRUE(linhas[3].contains(QStringLiteral("mesmos dígitos"))) << linhas[3].toStdString();
}

} // namespace
