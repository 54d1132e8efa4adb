// The month close tried as a careless user and a hostile machine would: links in the closes'
// folder, CNPJs written two ways, two closes at once, a right lost, a crash between the record
// and the folder, a full disk, the close killed, and a folder that other fiscal users read.
#include "tests/fechamento/FechamentoFixture.h"

#include <QRegularExpression>
#include <csignal>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace fechamento_teste;

// The processes of a close's groups still alive: those started with --processo-pai PID.
QStringList gruposVivos(qint64 pai) {
    QStringList vivos;
    const QByteArray marca = QByteArray("--processo-pai") + '\0' + QByteArray::number(pai) + '\0';
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile f(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (f.open(QIODevice::ReadOnly) && f.readAll().contains(marca))
            vivos << pid;
    }
    return vivos;
}

TEST_F(FechamentoLote, ALinkInPlaceOfTheMonthIsRefusedAndNothingOutsideIsTouched) {
    // A careless user's link where the month goes, pointing at a folder of other files.
    const QString vitima = pasta("vitima");
    QDir().mkpath(vitima + QStringLiteral("/sub"));
    QFile guardado(vitima + QStringLiteral("/guardar.txt"));
    ASSERT_TRUE(guardado.open(QIODevice::WriteOnly));
    guardado.write("x\n");
    guardado.close();
    const QString raiz = pasta("sl");
    QDir().mkpath(raiz);
    const int registros = registrosVigentes("8");
    ASSERT_TRUE(QFile::link(vitima, raiz + QStringLiteral("/2026-08")));
    for (const QStringList& mais : {QStringList{}, QStringList{"--refazer"}}) {
        const Resultado r = rodar(fechar(raiz, QStringLiteral("08"), mais));
        EXPECT_EQ(r.codigo, 2) << mais.join(' ').toStdString() << r.erro.toStdString();
        EXPECT_TRUE(r.erro.contains(QStringLiteral("link simbólico"))) << r.erro.toStdString();
        EXPECT_TRUE(QFileInfo(raiz + QStringLiteral("/2026-08")).isSymLink());
        EXPECT_EQ(tudoEm(vitima), (QStringList{"guardar.txt", "sub"}));
        // Nothing else beside the link: no hidden folder, no dangling link.
        EXPECT_EQ(QDir(raiz).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot |
                                       QDir::System),
                  QStringList{QStringLiteral("2026-08")});
    }
    EXPECT_EQ(registrosVigentes("8"), registros);
}

TEST_F(FechamentoLote, CnpjsWithTheSameDigitsAreTwoGroupsEachWithItsOwnFolderAndRecord) {
    // Company 125 gets company 3's CNPJ written without punctuation: the reports read two
    // groups, and so does the close.
    pg->execAdmin(QStringLiteral(
        "UPDATE brexo_fis.empresa SET cgc = '44555666000181' WHERE codigo_empresa = 125"));
    const QString raiz = pasta("dig");
    const Resultado r =
        rodar(fechar(raiz, QStringLiteral("09"), {"--empresas", "3,125", "--refazer"}));
    pg->execAdmin(QStringLiteral(
        "UPDATE brexo_fis.empresa SET cgc = '77.888.999/0001-81' WHERE codigo_empresa = 125"));
    ASSERT_EQ(r.codigo, 0) << r.erro.toStdString();
    const QString mes = raiz + QStringLiteral("/2026-09");
    EXPECT_EQ(QDir(mes).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
              (QStringList{"44555666000181-empresa-125", "44555666000181-empresa-3"}));
    // Each group recorded under its own CNPJ, and the summary says why the folders are named so.
    EXPECT_EQ(
        pg->scalarAdmin(
              QStringLiteral("SELECT string_agg(DISTINCT codigo_empresa || ':' || cnpj, ' ' "
                             "ORDER BY codigo_empresa || ':' || cnpj) FROM "
                             "brexo_fis.estorno_fechamento_grupo WHERE ano = 2026 AND mes = 9"))
            .toString(),
        QStringLiteral("125:44555666000181 3:44.555.666/0001-81"));
    const QString csv = QString::fromUtf8(conteudo(mes + QStringLiteral("/resumo.csv")));
    EXPECT_EQ(csv.count(QStringLiteral("mesmos dígitos")), 4) << csv.toStdString();
    // Company 3's figure is company 3's: its own synthetic run, to the cent.
    const QString proprio = dir.filePath(QStringLiteral("c3.csv"));
    ASSERT_EQ(rodar({"--empresa", "3", "--ano", "2026", "--mes", "09", "--tipo", "consumo",
                     "--forma", "sintetico", "--csv", proprio})
                  .codigo,
              0);
    const QStringList linhas =
        QString::fromUtf8(conteudo(proprio)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    const int coluna = int(linhas.first().split(u',').indexOf(QStringLiteral("ICMS_ESTORNAR")));
    double soma = 0;
    for (const QString& l : linhas.mid(1))
        soma += l.split(u',').value(coluna).toDouble();
    const QRegularExpression linha3(
        QStringLiteral("^44\\.555\\.666/0001-81,3,consumo,(-?[0-9.]+),"),
        QRegularExpression::MultilineOption);
    const auto m = linha3.match(csv);
    ASSERT_TRUE(m.hasMatch()) << csv.toStdString();
    EXPECT_NEAR(m.captured(1).toDouble(), soma, 0.005);
    // And the check finds nothing changed, group by group.
    const Resultado conferido =
        rodar({"--conferir", "--ano", "2026", "--mes", "09", "--empresas", "3"});
    EXPECT_EQ(conferido.codigo, 0) << conferido.saida.toStdString() << conferido.erro.toStdString();
    EXPECT_EQ(conferido.saida.count(QStringLiteral("sem mudança")), 2)
        << conferido.saida.toStdString();
}

TEST_F(FechamentoLote, AMonthIsClosedOnceWhateverTheFolder) {
    // A close waits on a lock of the rule table; a second one of the same month, into another
    // folder, loses at once naming the first, and so does one with --refazer.
    Administrador admin(pg->name());
    admin.exec(QStringLiteral("BEGIN"));
    admin.exec(
        QStringLiteral("LOCK TABLE brexo_fis.estorno_consumo_proprio IN ACCESS EXCLUSIVE MODE"));
    Resultado segunda, terceira;
    const Resultado primeira =
        rodar(fechar(pasta("um"), QStringLiteral("10"), {"--empresas", "1"}), [&](QProcess&) {
            EXPECT_TRUE(esperarTrava(admin));
            segunda = rodar(fechar(pasta("dois"), QStringLiteral("10"), {"--empresas", "2"}));
            terceira = rodar(fechar(pasta("um"), QStringLiteral("10"), {"--refazer"}));
            admin.exec(QStringLiteral("ROLLBACK"));
        });
    ASSERT_EQ(primeira.codigo, 0) << primeira.erro.toStdString();
    for (const Resultado* r : {&segunda, &terceira}) {
        EXPECT_EQ(r->codigo, 2) << r->erro.toStdString();
        EXPECT_TRUE(r->erro.contains(QStringLiteral("está sendo fechado agora por outra execução")))
            << r->erro.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(pasta("dois") + QStringLiteral("/2026-10")));
    EXPECT_EQ(registrosVigentes("10"), 2);

    // Afterwards, the same group through its other company, into another folder: refused,
    // naming the close.
    const Resultado depois =
        rodar(fechar(pasta("dois"), QStringLiteral("10"), {"--empresas", "2"}));
    EXPECT_EQ(depois.codigo, 2);
    EXPECT_TRUE(depois.erro.contains(QStringLiteral("já foi fechado em")))
        << depois.erro.toStdString();
    EXPECT_TRUE(depois.erro.contains(pasta("um"))) << depois.erro.toStdString();

    // Made again into the same folder, a close must take every group the folder holds: the
    // folder is replaced whole, and group 1's files would go while its record stands.
    const Resultado parcial =
        rodar(fechar(pasta("um"), QStringLiteral("10"), {"--empresas", "3", "--refazer"}));
    EXPECT_EQ(parcial.codigo, 2);
    EXPECT_TRUE(parcial.erro.contains(QStringLiteral("também guarda o fechamento dos grupos das "
                                                     "empresas 1")))
        << parcial.erro.toStdString();
    manifestoConfere(pasta("um") + QStringLiteral("/2026-10"));

    // The database itself refuses a second current record of a group's month.
    EXPECT_THROW(pg->execAdmin(QStringLiteral(
                     "INSERT INTO brexo_fis.estorno_fechamento_grupo (id_fechamento, ano, mes, "
                     "codigo_empresa, cnpj, empresas, tipo, valor, linhas, sha256) SELECT "
                     "id_fechamento, ano, mes, 2, cnpj, '2', tipo, 0, 0, sha256 FROM "
                     "brexo_fis.estorno_fechamento_grupo WHERE ano = 2026 AND mes = 10 LIMIT 1")),
                 std::exception);

    // A user who may no longer see the group's lowest company cannot close it again, nor
    // through its other company.
    pg->execAdmin(QStringLiteral("DELETE FROM brexo.usuario_empresa WHERE codigo_empresa = 1"));
    const Resultado semDireito =
        rodar(fechar(pasta("tres"), QStringLiteral("10"), {"--empresas", "2", "--refazer"}));
    pg->execAdmin(QStringLiteral("INSERT INTO brexo.usuario_empresa (usuario, codigo_empresa) "
                                 "VALUES ('brexo_app', 1)"));
    EXPECT_EQ(semDireito.codigo, 2);
    EXPECT_TRUE(semDireito.erro.contains(
        QStringLiteral("o usuário não tem permissão para ver a empresa 1 (grupo do CNPJ")))
        << semDireito.erro.toStdString();
    EXPECT_FALSE(QFileInfo::exists(pasta("tres")));
}

// The record is written before the folder takes its place. A close stopped between the two
// leaves its marked folder hidden: the check and the next close both put it in place, and
// both then answer as for a close that ended.
TEST_F(FechamentoLote, AFolderLeftHiddenByACrashIsPutInPlaceByTheCheckAndTheClose) {
    const QString raiz = pasta("crash");
    ASSERT_EQ(rodar(fechar(raiz, QStringLiteral("11"), {"--empresas", "125"})).codigo, 0);
    const QString mes = raiz + QStringLiteral("/2026-11");
    const QString oculta = raiz + QStringLiteral("/.2026-11.parcial-k9Xx1Z");
    for (const QStringList& args :
         {QStringList{"--conferir", "--ano", "2026", "--mes", "11", "--empresas", "125"},
          fechar(raiz, QStringLiteral("11"), {"--empresas", "125"})}) {
        ASSERT_TRUE(QDir().rename(mes, oculta));
        const Resultado r = rodar(args);
        EXPECT_TRUE(r.erro.contains(QStringLiteral("foi posta no lugar"))) << r.erro.toStdString();
        EXPECT_EQ(r.codigo, args.contains("--conferir") ? 0 : 2)
            << r.saida.toStdString() << r.erro.toStdString();
        EXPECT_EQ(QDir(raiz).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{QStringLiteral("2026-11")});
        manifestoConfere(mes);
    }
    // A recorded folder that is gone is said, not taken for a month never closed.
    ASSERT_TRUE(QDir(mes).removeRecursively());
    const Resultado perdida =
        rodar({"--conferir", "--ano", "2026", "--mes", "11", "--empresas", "125"});
    EXPECT_EQ(perdida.codigo, 1);
    EXPECT_TRUE(perdida.erro.contains(QStringLiteral("mas a pasta não tem os arquivos dele")))
        << perdida.erro.toStdString();
    // Closed again, it is whole once more.
    const Resultado refeito =
        rodar(fechar(raiz, QStringLiteral("11"), {"--empresas", "125", "--refazer"}));
    EXPECT_EQ(refeito.codigo, 0) << refeito.erro.toStdString();
    manifestoConfere(mes);
}

TEST_F(FechamentoLote, AFullDiskIsSaidAndNothingIsLeft) {
    const QString raiz = pasta("cheio");
    QDir().mkpath(raiz);
    if (::geteuid() != 0 ||
        ::mount("tmpfs", QFile::encodeName(raiz).constData(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "a small file system needs root (mount)";
    const int registros = registrosVigentes("3");
    const Resultado r = rodar(fechar(raiz, QStringLiteral("03"), {"--empresas", "1", "--refazer"}));
    const QStringList sobrou = tudoEm(raiz);
    ::umount2(QFile::encodeName(raiz).constData(), MNT_DETACH);
    EXPECT_EQ(r.codigo, 1) << r.erro.toStdString();
    EXPECT_TRUE(r.erro.contains(QRegularExpression(QStringLiteral("cheio|espaço"))))
        << r.erro.toStdString();
    // The disk is named, not only the file.
    EXPECT_TRUE(r.erro.contains(raiz)) << r.erro.toStdString();
    EXPECT_FALSE(r.erro.contains(QStringLiteral("SIGTERM"))) << r.erro.toStdString();
    EXPECT_TRUE(sobrou.isEmpty()) << sobrou.join(' ').toStdString();
    EXPECT_EQ(registrosVigentes("3"), registros);
}

TEST_F(FechamentoLote, TheGroupsEndWithTheClose) {
    const QString raiz = pasta("fim");
    for (const int sinal : {SIGHUP, SIGKILL}) {
        Administrador admin(pg->name());
        admin.exec(QStringLiteral("BEGIN"));
        admin.exec(QStringLiteral(
            "LOCK TABLE brexo_fis.estorno_consumo_proprio IN ACCESS EXCLUSIVE MODE"));
        qint64 pai = 0;
        const Resultado r =
            rodar(fechar(raiz, QStringLiteral("12"), {"--empresas", "1"}), [&](QProcess& p) {
                EXPECT_TRUE(esperarTrava(admin));
                pai = p.processId();
                EXPECT_FALSE(gruposVivos(pai).isEmpty());
                ::kill(pid_t(pai), sinal);
                p.waitForFinished(60000);
                // Every group's process ends too, and with it its statement.
                EXPECT_TRUE(esperarAte([&] { return gruposVivos(pai).isEmpty(); }))
                    << gruposVivos(pai).join(' ').toStdString();
                admin.exec(QStringLiteral("ROLLBACK"));
            });
        if (sinal == SIGHUP) {
            EXPECT_EQ(r.codigo, 1) << r.erro.toStdString();
            EXPECT_TRUE(r.erro.contains(QStringLiteral("interrompido (SIGHUP)")))
                << r.erro.toStdString();
            // Nothing left behind but what was there.
            EXPECT_TRUE(tudoEm(raiz).isEmpty()) << tudoEm(raiz).join(' ').toStdString();
        } else {
            EXPECT_TRUE(r.caiu);
        }
    }
    // The hidden folder of the close killed outright goes with the next one.
    const Resultado depois = rodar(fechar(raiz, QStringLiteral("12"), {"--empresas", "1"}));
    EXPECT_EQ(depois.codigo, 0) << depois.erro.toStdString();
    EXPECT_EQ(QDir(raiz).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("2026-12")});
}

TEST_F(FechamentoLote, TheMonthFolderHonoursTheUmaskAndTheYearReadsAsTheReportsDo) {
    const QString raiz = pasta("umask");
    const mode_t antes = ::umask(022);
    const Resultado r =
        rodar({"--fechamento", "--ano", "26", "--mes", "1", "--pasta", raiz, "--empresas", "1"});
    ::umask(antes);
    ASSERT_EQ(r.codigo, 0) << r.erro.toStdString();
    // Two digits are this century's year, as the window and the single runs read them.
    const QString mes = raiz + QStringLiteral("/2026-01");
    ASSERT_TRUE(QFileInfo::exists(mes)) << tudoEm(raiz).join(' ').toStdString();
    for (const QString& p : {mes, mes + QStringLiteral("/11222333000181")}) {
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(p).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, mode_t(0755)) << p.toStdString();
    }
    struct stat arquivo {};
    ASSERT_EQ(::stat(QFile::encodeName(mes + QStringLiteral("/resumo.csv")).constData(), &arquivo),
              0);
    EXPECT_EQ(arquivo.st_mode & 0777, mode_t(0644));
}

TEST_F(FechamentoLote, AReadServerThatIsNotThisPrimarysStandbyIsRefused) {
    // The primary itself (a promoted former standby looks the same: not in recovery).
    mais.insert(QStringLiteral("ESTORNO_SERVIDOR_LEITURA"), pg->serverName());
    const QString raiz = pasta("naoreplica");
    const int registros = registrosVigentes("3");
    const Resultado r =
        rodar(fechar(raiz, QStringLiteral("03"), {"--empresas", "125", "--refazer"}));
    EXPECT_EQ(r.codigo, 1);
    EXPECT_TRUE(r.erro.contains(QStringLiteral("não é um servidor em espera")))
        << r.erro.toStdString();
    EXPECT_FALSE(QFileInfo::exists(raiz + QStringLiteral("/2026-03")));
    EXPECT_EQ(registrosVigentes("3"), registros);
}

} // namespace
