// The month close as a fiscal team runs it from the batch tool: every group's files written
// whole or not at all, proven by sha256sum, the record it leaves, and the later check that
// names what changed.
#include "tests/fechamento/FechamentoFixture.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <stdexcept>

namespace {

using namespace fechamento_teste;

TEST_F(FechamentoLote, CloseWritesEveryGroupWholeAndTheManifestProvesIt) {
    const QString raiz = pasta("f");
    const Resultado r = rodar(fechar(raiz, QStringLiteral("03"), {"--paralelo", "2"}));
    ASSERT_EQ(r.codigo, 0) << r.erro.toStdString();
    const QString mes = QDir(raiz).filePath(QStringLiteral("2026-03"));

    // Nothing but the month beside it: the hidden folder it was built in is gone.
    EXPECT_EQ(QDir(raiz).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("2026-03")});
    // The demo's groups: 1 and 2 share a CNPJ, 4's is empty.
    EXPECT_EQ(QDir(mes).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
              (QStringList{"11222333000181", "44555666000181", "77888999000181", "empresa-4"}));
    const QString grupo = QDir(mes).filePath(QStringLiteral("11222333000181"));
    for (const char* nome :
         {"consumo-sintetico.pdf", "consumo-analitico.pdf", "credito-sintetico.pdf",
          "credito-analitico.pdf", "consumo-analitico.xlsx", "credito-analitico.xlsx",
          "consumo-sintetico.xlsx", "credito-sintetico.xlsx", "E111-credito.txt"})
        EXPECT_TRUE(QFile::exists(QDir(grupo).filePath(QString::fromLatin1(nome)))) << nome;
    manifestoConfere(mes);
    // Every file is in the manifest.
    const QString manifesto = QString::fromUtf8(conteudo(QDir(mes).filePath("manifesto.sha256")));
    for (const QString& nome : tudoEm(mes)) {
        if (QFileInfo(QDir(mes).filePath(nome)).isFile() &&
            nome != QLatin1String("manifesto.sha256")) {
            EXPECT_TRUE(manifesto.contains(QStringLiteral("  ") + nome + u'\n'))
                << nome.toStdString();
        }
    }

    // Real reports: the window's layouts with their header.
    const QString analitico = textoDoPdf(QDir(grupo).filePath("credito-analitico.pdf"));
    EXPECT_TRUE(analitico.contains(QStringLiteral("MARÇO"))) << analitico.left(400).toStdString();
    EXPECT_TRUE(textoDoPdf(QDir(grupo).filePath("consumo-sintetico.pdf")).contains("TOTAL"));
    // The E111 line of the configured code.
    EXPECT_TRUE(conteudo(QDir(grupo).filePath("E111-credito.txt")).startsWith("|E111|SP019999|"));

    // The synthetic sheet carries a native chart of the month figure over January to March.
    int codigo = -1;
    const QString grafico = saidaDe(
        QStringLiteral("/usr/bin/python3"),
        {QStringLiteral("-c"),
         QStringLiteral(
             "import sys, zipfile, openpyxl\n"
             "z = zipfile.ZipFile(sys.argv[1])\n"
             "c = [n for n in z.namelist() if n.startswith('xl/charts/chart')]\n"
             "x = z.read(c[0]).decode() if c else ''\n"
             "wb = openpyxl.load_workbook(sys.argv[1])\n"
             "d = wb['Dados']\n"
             "print(len(c), 'barChart' in x, 'Dados!$I$2:$I$4' in x, 'ICMS a Estornar' in x,\n"
             "      d.max_row, [d.cell(r, 2).value.strip() for r in range(2, d.max_row + 1)],\n"
             "      wb.sheetnames)\n"),
         QDir(grupo).filePath("consumo-sintetico.xlsx")},
        {}, &codigo);
    EXPECT_EQ(codigo, 0);
    EXPECT_EQ(grafico.trimmed(),
              QStringLiteral("1 True True True 4 ['JANEIRO', 'FEVEREIRO', 'MARÇO'] "
                             "['Dados', 'Parâmetros', 'Gráfico']"));

    // One page for the manager, with the table.
    const QString resumo = textoDoPdf(QDir(mes).filePath("resumo.pdf"));
    EXPECT_TRUE(resumo.contains(QStringLiteral("fechamento de 03/2026")));
    EXPECT_TRUE(resumo.contains(QStringLiteral("11.222.333/0001-81")));
    EXPECT_TRUE(resumo.contains(QStringLiteral("ICMS a estornar por grupo")));
    const QString info = saidaDe(QStringLiteral("pdfinfo"), {QDir(mes).filePath("resumo.pdf")});
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))))
        << info.toStdString();

    // The record: each group and kind once, with the analytic rows it counted.
    EXPECT_EQ(
        pg->scalarAdmin(QStringLiteral("SELECT count(*) FROM brexo_fis.estorno_fechamento_grupo g "
                                       "JOIN brexo_fis.estorno_fechamento f USING (id_fechamento) "
                                       "WHERE f.ano = 2026 AND f.mes = 3"))
            .toInt(),
        8);
    EXPECT_GT(
        pg->scalarAdmin(QStringLiteral("SELECT linhas FROM brexo_fis.estorno_fechamento_grupo g "
                                       "JOIN brexo_fis.estorno_fechamento f USING (id_fechamento) "
                                       "WHERE f.ano = 2026 AND f.mes = 3 AND codigo_empresa = 1 "
                                       "AND tipo = 'CREDITO'"))
            .toInt(),
        0);
}

TEST_F(FechamentoLote, SummaryHasTheBatchToolsSyntheticFigures) {
    const QString raiz = pasta("r");
    const Resultado r = rodar(fechar(raiz, QStringLiteral("07"), {"--paralelo", "1"}));
    ASSERT_EQ(r.codigo, 0) << r.erro.toStdString();
    const QString csv =
        QString::fromUtf8(conteudo(QDir(raiz).filePath(QStringLiteral("2026-07/resumo.csv"))));
    QStringList linhas = csv.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_FALSE(linhas.isEmpty());
    EXPECT_EQ(linhas.takeFirst(),
              QStringLiteral("CNPJ,EMPRESAS,TIPO,ICMS_ESTORNAR,E111,OBSERVACAO,EFD"));
    ASSERT_EQ(linhas.size(), 8);
    static const QRegularExpression campos(
        QStringLiteral("^([^,]*),(\"[0-9,]+\"|[0-9]+),(consumo|credito),(-?[0-9]+(\\.[0-9]+)?),"
                       "([^,]*),(.*),([^,]*)$"));
    int comValor = 0;
    for (const QString& linha : linhas) {
        const auto m = campos.match(linha);
        ASSERT_TRUE(m.hasMatch()) << linha.toStdString();
        const QString empresa = m.captured(2).remove(u'"').section(u',', 0, 0);
        const QString tipo = m.captured(3);
        // The batch tool's synthetic report of the group's first company, summed exactly as
        // text: the figure of the month.
        const QString saida = dir.filePath(QStringLiteral("s-%1-%2.csv").arg(empresa, tipo));
        const Resultado lote = rodar({"--empresa", empresa, "--ano", "2026", "--mes", "07",
                                      "--tipo", tipo, "--forma", "sintetico", "--csv", saida});
        ASSERT_EQ(lote.codigo, 0) << lote.erro.toStdString();
        QStringList sintetico =
            QString::fromUtf8(conteudo(saida)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        const QStringList cabecalho = sintetico.takeFirst().split(u',');
        const int coluna = int(cabecalho.indexOf(tipo == QLatin1String("credito")
                                                     ? QStringLiteral("ESTORNO")
                                                     : QStringLiteral("ICMS_ESTORNAR")));
        ASSERT_GE(coluna, 0);
        long double soma = 0;
        for (const QString& s : sintetico)
            soma += s.split(u',').value(coluna).toDouble();
        // The figure as filed: to the cent, with both decimals.
        EXPECT_TRUE(m.captured(4).contains(QRegularExpression(QStringLiteral("\\.[0-9]{2}$"))))
            << linha.toStdString();
        EXPECT_NEAR(double(soma), m.captured(4).toDouble(), 0.005) << linha.toStdString();
        comValor += m.captured(4).toDouble() != 0;
        // A kind without a code is said, not a failure; a configured one names its file.
        if (m.captured(6).isEmpty()) {
            EXPECT_TRUE(m.captured(7).contains(QStringLiteral("E111 não gerado")))
                << linha.toStdString();
        } else {
            EXPECT_TRUE(
                QFile::exists(QDir(raiz).filePath(QStringLiteral("2026-07/") + m.captured(6))));
        }
    }
    EXPECT_GT(comValor, 0);
}

TEST_F(FechamentoLote, SecondCloseIsRefusedNamingTheFirstUnlessRedone) {
    const QString raiz = pasta("d");
    ASSERT_EQ(rodar(fechar(raiz, QStringLiteral("04"))).codigo, 0);
    const QString mes = QDir(raiz).filePath(QStringLiteral("2026-04"));
    const QByteArray antes = conteudo(QDir(mes).filePath("manifesto.sha256"));

    const Resultado outra = rodar(fechar(raiz, QStringLiteral("04")));
    EXPECT_EQ(outra.codigo, 2);
    EXPECT_TRUE(outra.erro.contains(QStringLiteral("já foi fechado em ") + mes))
        << outra.erro.toStdString();
    // Into another folder, the record still names the first close.
    const Resultado alhures = rodar(fechar(pasta("outra"), QStringLiteral("04")));
    EXPECT_EQ(alhures.codigo, 2);
    EXPECT_TRUE(alhures.erro.contains(QStringLiteral("por brexo_app (pasta ") + mes))
        << alhures.erro.toStdString();
    EXPECT_FALSE(QFileInfo::exists(pasta("outra") + QStringLiteral("/2026-04")));
    EXPECT_EQ(conteudo(QDir(mes).filePath("manifesto.sha256")), antes);

    const Resultado refeito = rodar(fechar(raiz, QStringLiteral("04"), {"--refazer"}));
    ASSERT_EQ(refeito.codigo, 0) << refeito.erro.toStdString();
    manifestoConfere(mes);
    EXPECT_EQ(QDir(raiz).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("2026-04")});
    // One current record of the month per group and kind: the new one replaced the old, which
    // stays as what was filed before.
    EXPECT_EQ(pg->scalarAdmin(QStringLiteral("SELECT count(*) FROM brexo_fis.estorno_fechamento "
                                             "WHERE ano = 2026 AND mes = 4"))
                  .toInt(),
              2);
    EXPECT_EQ(pg->scalarAdmin(QStringLiteral("SELECT count(*) FROM "
                                             "brexo_fis.estorno_fechamento_grupo WHERE ano = 2026 "
                                             "AND mes = 4 AND substituido_em IS NULL"))
                  .toInt(),
              8);
}

TEST_F(FechamentoLote, BadArgumentsAndRightsExitTwo) {
    const struct {
        QStringList args;
        const char* mensagem;
    } ruins[] = {
        {{"--fechamento", "--ano", "2026", "--mes", "00", "--pasta", "x"}, "--mes deve ser"},
        {{"--fechamento", "--ano", "2026", "--mes", "03"}, "precisa de --pasta"},
        {{"--fechamento", "--ano", "2026", "--mes", "03", "--pasta", "x", "--paralelo", "0"},
         "--paralelo deve ser"},
        {{"--fechamento", "--ano", "2026", "--mes", "03", "--pasta", "x", "--empresas", "1,a"},
         "--empresas deve ser"},
        {{"--fechamento", "--ano", "2026", "--mes", "03", "--pasta", "x", "--empresas", "999"},
         "a empresa 999 não existe"},
        {{"--conferir", "--fechamento", "--ano", "2026", "--mes", "03"}, "não se combinam"},
    };
    for (const auto& [args, mensagem] : ruins) {
        const Resultado r = rodar(args);
        EXPECT_EQ(r.codigo, 2) << args.join(' ').toStdString();
        EXPECT_TRUE(r.erro.contains(QString::fromUtf8(mensagem)))
            << args.join(' ').toStdString() << "\n"
            << r.erro.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("x")));

    // A company the user may not see is refused before anything is written.
    pg->execAdmin(QStringLiteral("DELETE FROM brexo.usuario_empresa WHERE codigo_empresa = 3"));
    const Resultado semDireito =
        rodar(fechar(pasta("p"), QStringLiteral("08"), {"--empresas", "1,3"}));
    pg->execAdmin(QStringLiteral("INSERT INTO brexo.usuario_empresa (usuario, codigo_empresa) "
                                 "VALUES ('brexo_app', 3)"));
    EXPECT_EQ(semDireito.codigo, 2);
    EXPECT_TRUE(semDireito.erro.contains(
        QStringLiteral("o usuário não tem permissão para ver a empresa 3")))
        << semDireito.erro.toStdString();
    EXPECT_FALSE(QFileInfo::exists(pasta("p")));
}

// A signal while a group's statement runs (held up by a lock on a rule table): every
// statement cancelled, nothing kept, the earlier close as it was, its record too. The wait is
// looked for in this test's database only: another test's, made from the same template, has
// the table under the same number.
TEST_F(FechamentoLote, InterruptedCloseKeepsNothingAndTheEarlierCloseIntact) {
    const QString raiz = pasta("i");
    ASSERT_EQ(rodar(fechar(raiz, QStringLiteral("05"))).codigo, 0);
    const QString mes = QDir(raiz).filePath(QStringLiteral("2026-05"));
    const QStringList antes = tudoEm(raiz);
    const QByteArray manifesto = conteudo(QDir(mes).filePath("manifesto.sha256"));
    const QString registro =
        pg->scalarAdmin(QStringLiteral("SELECT string_agg(id_fechamento::text, ',') "
                                       "FROM brexo_fis.estorno_fechamento WHERE "
                                       "ano = 2026 AND mes = 5"))
            .toString();

    for (const int sinal : {SIGTERM, SIGINT}) {
        Administrador admin(pg->name());
        admin.exec(QStringLiteral("BEGIN"));
        admin.exec(QStringLiteral("LOCK TABLE brexo_fis.estorno_consumo_proprio IN ACCESS "
                                  "EXCLUSIVE MODE"));
        bool esperou = false;
        const Resultado r =
            rodar(fechar(raiz, QStringLiteral("05"), {"--refazer"}), [&](QProcess& p) {
                esperou = esperarTrava(admin);
                // The partial month exists now, beside the earlier one.
                EXPECT_GT(tudoEm(raiz).size(), antes.size());
                ::kill(pid_t(p.processId()), sinal);
                p.waitForFinished(60000);
                admin.exec(QStringLiteral("ROLLBACK"));
            });
        ASSERT_TRUE(esperou);
        EXPECT_EQ(r.codigo, 1) << r.erro.toStdString();
        EXPECT_TRUE(r.erro.contains(QStringLiteral("interrompido"))) << r.erro.toStdString();
        EXPECT_EQ(tudoEm(raiz), antes);
        EXPECT_EQ(conteudo(QDir(mes).filePath("manifesto.sha256")), manifesto);
        manifestoConfere(mes);
        EXPECT_EQ(pg->scalarAdmin(QStringLiteral("SELECT string_agg(id_fechamento::text, ',') "
                                                 "FROM brexo_fis.estorno_fechamento WHERE "
                                                 "ano = 2026 AND mes = 5"))
                      .toString(),
                  registro);
    }
}

TEST_F(FechamentoLote, CheckNamesTheDocumentThatChanged) {
    const QString raiz = pasta("c");
    ASSERT_EQ(rodar(fechar(raiz, QStringLiteral("06"), {"--empresas", "1"})).codigo, 0);
    const Resultado igual =
        rodar({"--conferir", "--ano", "2026", "--mes", "06", "--empresas", "1"});
    EXPECT_EQ(igual.codigo, 0) << igual.saida.toStdString() << igual.erro.toStdString();
    EXPECT_TRUE(igual.saida.contains(QStringLiteral("credito: sem mudança")))
        << igual.saida.toStdString();

    // A late correction of one booked line of June.
    const QString linha =
        pg->scalarAdmin(QStringLiteral("UPDATE brexo_fis.estorno_cred_prop_sai_benef SET "
                                       "escriturado = escriturado + 10 WHERE "
                                       "id_estorno_cred_prop_sai_benef = (SELECT "
                                       "min(id_estorno_cred_prop_sai_benef) FROM "
                                       "brexo_fis.estorno_cred_prop_sai_benef WHERE "
                                       "codigo_empresa = 1 AND ano = 2026 AND mes = '06' "
                                       "AND tipo = 0 AND escriturado > 0) RETURNING "
                                       "id_nota_fiscal || ' ' || documento"))
            .toString();
    ASSERT_FALSE(linha.isEmpty());
    const QString id = linha.section(u' ', 0, 0), documento = linha.section(u' ', 1, 1);
    const Resultado mudou =
        rodar({"--conferir", "--ano", "2026", "--mes", "06", "--empresas", "1"});
    EXPECT_EQ(mudou.codigo, 4) << mudou.saida.toStdString() << mudou.erro.toStdString();
    EXPECT_TRUE(mudou.saida.contains(
        QRegularExpression(QStringLiteral("credito: MUDOU desde o fechamento de .* fechado "
                                          "[0-9.]+, atual [0-9.]+"))))
        << mudou.saida.toStdString();
    // Only that document, with its part before and after.
    const QStringList alterados = mudou.saida.split(u'\n').filter(
        QRegularExpression(QStringLiteral("^  (alterado|incluído|excluído)")));
    ASSERT_EQ(alterados.size(), 1) << mudou.saida.toStdString();
    const auto m =
        QRegularExpression(QStringLiteral("^  alterado: id (\\d+), documento (\\d+), espécie \\S+, "
                                          "série \\S+: parte ([0-9.]+) → ([0-9.]+)$"))
            .match(alterados[0]);
    ASSERT_TRUE(m.hasMatch()) << alterados[0].toStdString();
    EXPECT_EQ(m.captured(1), id);
    EXPECT_EQ(m.captured(2), documento);
    EXPECT_DOUBLE_EQ(m.captured(4).toDouble() - m.captured(3).toDouble(), 10.0);
    // Own consumption did not change.
    EXPECT_TRUE(mudou.saida.contains(QStringLiteral("consumo: sem mudança")))
        << mudou.saida.toStdString();

    // A month never closed is said with exit 3.
    const Resultado nunca = rodar({"--conferir", "--ano", "2026", "--mes", "09"});
    EXPECT_EQ(nunca.codigo, 3) << nunca.erro.toStdString();
}

// On a terminal the close shows the groups done of all and the ones running; in a pipe it
// shows nothing of the kind.
TEST_F(FechamentoLote, ProgressOnATerminalOnly) {
    QProcess p;
    p.setProcessEnvironment(ambiente());
    p.setProcessChannelMode(QProcess::MergedChannels);
    // script(1) gives the tool a terminal of its own.
    p.start(QStringLiteral("script"),
            {QStringLiteral("-qfec"),
             QStringLiteral("%1 --fechamento --ano 2026 --mes 08 --pasta %2 --paralelo 1")
                 .arg(QStringLiteral(ESTORNO_BATCH_PATH), pasta("t")),
             QStringLiteral("/dev/null")});
    ASSERT_TRUE(p.waitForFinished(300000));
    const QString tela = QString::fromUtf8(p.readAll());
    EXPECT_EQ(p.exitCode(), 0) << tela.toStdString();
    EXPECT_TRUE(tela.contains(QRegularExpression(
        QStringLiteral("\r\033\\[Kestorno-relatorio: fechamento de 08/2026: 0 de 4 grupos; rodando "
                       "11222333000181 consumo"))))
        << tela.toStdString();
    EXPECT_TRUE(tela.contains(QStringLiteral("3 de 4 grupos; rodando 77888999000181 credito")))
        << tela.toStdString();

    const Resultado semTerminal = rodar(fechar(pasta("u"), QStringLiteral("08"), {"--refazer"}));
    EXPECT_EQ(semTerminal.codigo, 0) << semTerminal.erro.toStdString();
    EXPECT_FALSE(semTerminal.erro.contains(QStringLiteral("grupos; rodando")));
}

// Reads on a real streaming standby: the close waits until it has replayed the primary's
// position of the start (a clear message when it lags past the time-out), its figures are the
// primary's, and the record is written on the primary.
TEST_F(FechamentoLote, StandbyReadsWaitForThePrimaryAndTheRecordGoesToThePrimary) {
    Replica replica(PgTestDatabase::port() + 1000);
    // The test database has reached it.
    QString emRecuperacao;
    for (int i = 0; i < 600 && emRecuperacao != QLatin1String("t"); ++i) {
        emRecuperacao = replica.valor(pg->name(), QStringLiteral("SELECT pg_is_in_recovery()"));
        if (emRecuperacao != QLatin1String("t"))
            QThread::msleep(100);
    }
    ASSERT_EQ(emRecuperacao, QStringLiteral("t"));
    mais.insert(QStringLiteral("ESTORNO_SERVIDOR_LEITURA"),
                QStringLiteral("host=%1 port=%2 dbname=%3")
                    .arg(replica.socket())
                    .arg(replica.porta())
                    .arg(pg->name()));
    mais.insert(QStringLiteral("ESTORNO_ESPERA_LEITURA"), QStringLiteral("3"));
    const auto registros = [&] {
        return pg
            ->scalarAdmin(QStringLiteral("SELECT count(*) FROM brexo_fis.estorno_fechamento "
                                         "WHERE ano = 2026 AND mes = 2"))
            .toInt();
    };

    // The standby stops replaying; a late correction reaches the primary only.
    replica.valor(pg->name(), QStringLiteral("SELECT pg_wal_replay_pause()"));
    QString pausa;
    for (int i = 0; i < 600 && pausa != QLatin1String("paused"); ++i) {
        pausa = replica.valor(pg->name(), QStringLiteral("SELECT pg_get_wal_replay_pause_state()"));
        if (pausa != QLatin1String("paused"))
            QThread::msleep(50);
    }
    ASSERT_EQ(pausa, QStringLiteral("paused"));
    const QString corrigida =
        pg->scalarAdmin(QStringLiteral("UPDATE brexo_fis.estorno_cred_prop_sai_benef SET "
                                       "escriturado = escriturado + 7 WHERE "
                                       "id_estorno_cred_prop_sai_benef = (SELECT "
                                       "min(id_estorno_cred_prop_sai_benef) FROM "
                                       "brexo_fis.estorno_cred_prop_sai_benef WHERE "
                                       "codigo_empresa = 1 AND ano = 2026 AND mes = '02' "
                                       "AND tipo = 0 AND escriturado > 0) RETURNING "
                                       "id_nota_fiscal"))
            .toString();
    ASSERT_FALSE(corrigida.isEmpty());
    const QString raiz = pasta("s");
    const Resultado atrasada = rodar(fechar(raiz, QStringLiteral("02"), {"--empresas", "1"}));
    EXPECT_EQ(atrasada.codigo, 1);
    EXPECT_TRUE(
        atrasada.erro.contains(QStringLiteral("o servidor de leitura está atrasado: em 3 s")))
        << atrasada.erro.toStdString();
    EXPECT_FALSE(QFileInfo::exists(raiz + QStringLiteral("/2026-02")));
    EXPECT_EQ(registros(), 0);

    // Replaying again, it catches up and the close reads there.
    replica.valor(pg->name(), QStringLiteral("SELECT pg_wal_replay_resume()"));
    const Resultado fechado = rodar(fechar(raiz, QStringLiteral("02"), {"--empresas", "1"}));
    ASSERT_EQ(fechado.codigo, 0) << fechado.erro.toStdString();
    manifestoConfere(raiz + QStringLiteral("/2026-02"));
    EXPECT_EQ(registros(), 1);
    // Checked against the primary alone, the figures and fingerprints are the same.
    const QProcessEnvironment comReplica = mais;
    mais = QProcessEnvironment();
    const Resultado noPrincipal =
        rodar({"--conferir", "--ano", "2026", "--mes", "02", "--empresas", "1"});
    EXPECT_EQ(noPrincipal.codigo, 0)
        << noPrincipal.saida.toStdString() << noPrincipal.erro.toStdString();
    mais = comReplica;
    const Resultado naReplica =
        rodar({"--conferir", "--ano", "2026", "--mes", "02", "--empresas", "1"});
    EXPECT_EQ(naReplica.codigo, 0) << naReplica.saida.toStdString() << naReplica.erro.toStdString();
    // The standby is a standby still, and holds the record only as replayed from the primary.
    EXPECT_EQ(replica.valor(pg->name(), QStringLiteral("SELECT pg_is_in_recovery()")),
              QStringLiteral("t"));
}

} // namespace
