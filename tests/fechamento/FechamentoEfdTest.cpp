// The month close with the ERP's EFD files (--pasta-efd): each group's file of the month is
// applied into the group's folder and listed in the summary and the manifest; a group without
// one is noted; a file the adjustment refuses stops the close with nothing written.
#include "tests/efd/EfdDoDemo.h"
#include "tests/fechamento/FechamentoFixture.h"

namespace fechamento_teste {
namespace {

// A database of its own: these months are closed here only.
class FechamentoEfd : public FechamentoLote {
protected:
    QString erp() const { return pasta("erp"); }
    void gravar(const char* nome, const QByteArray& conteudo) const {
        QDir().mkpath(erp());
        QFile f(QDir(erp()).filePath(QString::fromLatin1(nome)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(conteudo);
    }
    // The file of company 1's group (the CNPJ of companies 1 and 2) for a month of 2026.
    static std::vector<QByteArray> doGrupo1(int mes) {
        return efdDoDemo(*pg, QStringLiteral("11.222.333/0001-81"), QDate(2026, mes, 1)).linhas();
    }
};

TEST_F(FechamentoEfd, EachGroupsFileIsAppliedIntoItsFolderAndListed) {
    const QByteArray maio = juntar(doGrupo1(5));
    gravar("c-maio.txt", maio);
    gravar("a-abril.txt", juntar(doGrupo1(4)));
    gravar("leiame.txt", "não é da EFD\n");
    const QString raiz = pasta("r");
    const Resultado r = rodar(
        fechar(raiz, QStringLiteral("05"), {"--empresas", "1,3", "--pasta-efd", erp(), "--e113"}));
    ASSERT_EQ(r.codigo, 0) << r.erro.toStdString();
    const QString mes = raiz + QStringLiteral("/2026-05");

    // The group's file, with both kinds' E111 and their documents; the check finds it sound.
    const QString aplicado = mes + QStringLiteral("/11222333000181/EFD-c-maio.txt");
    const QByteArray efd = conteudo(aplicado);
    for (const char* reg : {"|E111|SP019998|", "|E111|SP019999|", "|E113|"})
        EXPECT_TRUE(efd.contains(reg)) << reg;
    const Resultado verificado = rodar({"--verificar-efd", aplicado});
    EXPECT_EQ(verificado.codigo, 0) << verificado.saida.toStdString();
    EXPECT_EQ(verificado.saida + verificado.erro, QString());
    EXPECT_EQ(conteudo(QDir(erp()).filePath(QStringLiteral("c-maio.txt"))), maio);
    // Company 3's group has no file: noted; nothing else of the step is left in the folders.
    EXPECT_EQ(QDir(mes + QStringLiteral("/44555666000181"))
                  .entryList({QStringLiteral("EFD*")}, QDir::Files | QDir::Hidden),
              QStringList());
    EXPECT_EQ(QDir(mes + QStringLiteral("/11222333000181"))
                  .entryList({QStringLiteral("EFD*")}, QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("EFD-c-maio.txt")});

    // The summary: the file in the last column of both kinds' lines of its group.
    QStringList linhas = QString::fromUtf8(conteudo(mes + QStringLiteral("/resumo.csv")))
                             .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(linhas.size(), 5);
    EXPECT_EQ(linhas.takeFirst(),
              QStringLiteral("CNPJ,EMPRESAS,TIPO,ICMS_ESTORNAR,E111,OBSERVACAO,EFD"));
    for (const QString& l : linhas) {
        if (l.startsWith(QStringLiteral("11.222.333/0001-81,"))) {
            EXPECT_TRUE(l.endsWith(QStringLiteral(",11222333000181/EFD-c-maio.txt")))
                << l.toStdString();
            EXPECT_TRUE(l.contains(QStringLiteral("EFD aplicada"))) << l.toStdString();
        } else {
            EXPECT_TRUE(l.endsWith(u',')) << l.toStdString();
            EXPECT_TRUE(l.contains(QStringLiteral("sem arquivo da EFD"))) << l.toStdString();
        }
    }
    // The manifest lists the file and proves the folder.
    EXPECT_TRUE(conteudo(mes + QStringLiteral("/manifesto.sha256"))
                    .contains("  11222333000181/EFD-c-maio.txt\n"));
    manifestoConfere(mes);
}

TEST_F(FechamentoEfd, ARefusedFileStopsTheCloseWithNothingWritten) {
    std::vector<QByteArray> quebrado = doGrupo1(6);
    quebrado[3] = "|0150|sem fim";
    gravar("junho.txt", juntar(quebrado));
    const QString raiz = pasta("r");
    const QStringList args =
        fechar(raiz, QStringLiteral("06"), {"--empresas", "1", "--pasta-efd", erp()});
    const Resultado r = rodar(args);
    EXPECT_EQ(r.codigo, 2) << r.erro.toStdString();
    EXPECT_TRUE(r.erro.contains(QStringLiteral("grupo 11222333000181"))) << r.erro.toStdString();
    EXPECT_TRUE(r.erro.contains(QStringLiteral("linha 4:"))) << r.erro.toStdString();
    EXPECT_EQ(tudoEm(raiz), QStringList());
    EXPECT_EQ(registrosVigentes("6"), 0);

    // A folder that is not there is a bad argument, before anything is done.
    const Resultado semPasta = rodar(
        fechar(raiz, QStringLiteral("06"), {"--empresas", "1", "--pasta-efd", pasta("nenhuma")}));
    EXPECT_EQ(semPasta.codigo, 2);
    EXPECT_TRUE(semPasta.erro.contains(QStringLiteral("não existe")))
        << semPasta.erro.toStdString();
    EXPECT_EQ(registrosVigentes("6"), 0);

    // The file mended, the same month closes.
    gravar("junho.txt", juntar(doGrupo1(6)));
    const Resultado depois = rodar(args);
    EXPECT_EQ(depois.codigo, 0) << depois.erro.toStdString();
    EXPECT_TRUE(QFile::exists(raiz + QStringLiteral("/2026-06/11222333000181/EFD-junho.txt")));
}

// Company 125 written with the digits of group 1's CNPJ: two groups for the reports, one
// establishment for the ERP's file. Each would write its own half of the month into a copy of
// that file: the close leaves it alone for both, and says why.
TEST_F(FechamentoEfd, GroupsWithTheSameDigitsLeaveTheFileAlone) {
    gravar("julho.txt", juntar(doGrupo1(7)));
    pg->execAdmin(QStringLiteral(
        "UPDATE brexo_fis.empresa SET cgc = '11222333000181' WHERE codigo_empresa = 125"));
    const QString raiz = pasta("dig");
    const Resultado r =
        rodar(fechar(raiz, QStringLiteral("07"), {"--empresas", "1,125", "--pasta-efd", erp()}));
    pg->execAdmin(QStringLiteral(
        "UPDATE brexo_fis.empresa SET cgc = '77.888.999/0001-81' WHERE codigo_empresa = 125"));
    ASSERT_EQ(r.codigo, 0) << r.erro.toStdString();
    const QString mes = raiz + QStringLiteral("/2026-07");
    for (const char* grupo : {"/11222333000181-empresa-1", "/11222333000181-empresa-125"})
        EXPECT_EQ(QDir(mes + QString::fromLatin1(grupo))
                      .entryList({QStringLiteral("EFD*")}, QDir::Files | QDir::Hidden),
                  QStringList())
            << grupo;
    const QString csv = QString::fromUtf8(conteudo(mes + QStringLiteral("/resumo.csv")));
    EXPECT_EQ(csv.count(QStringLiteral("EFD não aplicada")), 4) << csv.toStdString();
}

} // namespace
} // namespace fechamento_teste
