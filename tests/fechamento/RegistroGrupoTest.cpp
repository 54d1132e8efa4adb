// What a group's process hands the close: read back whole or refused, with or without its
// documents, and the documents as the record's text when they go to the database.
#include "tools/estorno-relatorio/fechamento/RegistroGrupo.h"
#include "platform/app/Exceptions.h"
#include "tools/estorno-relatorio/fechamento/Sha256Compacto.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace {

using plat::report::Decimal;

// The one figure the record tests share: its note holds a tab and a line break, and its two
// documents differ only in id, so both stay in the map only while the key tells ids apart.
Figura figura() {
    Figura f;
    f.tipo = QStringLiteral("credito");
    f.valor = Decimal::parse(u"1234.5678");
    f.linhas = 3;
    f.sha256 = QByteArray(64, 'a');
    f.e111 = QStringLiteral("11222333000181/E111-credito.txt");
    f.observacao = QStringLiteral("uma\tnota\ncom quebras");
    for (const char* id : {"7", "9"}) {
        Documento d{id, "000123", "NFE", "1", Decimal::parse(u"10.5"), 2, QByteArray(64, 'b')};
        f.documentos.emplace(d.chave(), d);
    }
    return f;
}

// The note comes back with spaces where the tab and line break were, since tabs separate the
// record's fields.
TEST(RegistroGrupo, ReadsBackWhatWasWrittenWithOrWithoutItsDocuments) {
    const QByteArray texto = escreverRegistro({figura()});
    const std::vector<Figura> lidas = lerRegistro(texto, QStringLiteral("g"));
    ASSERT_EQ(lidas.size(), 1u);
    EXPECT_EQ(lidas[0].valor, Decimal::parse(u"1234.5678"));
    EXPECT_EQ(lidas[0].linhas, 3);
    EXPECT_EQ(lidas[0].observacao, QStringLiteral("uma nota com quebras"));
    EXPECT_EQ(lidas[0].documentos.size(), 2u);

    // With false the documents map stays empty, yet the figure keeps its record text, from which
    // documentosEmTexto still takes the lines of the kind asked for.
    const std::vector<Figura> semDocumentos = lerRegistro(texto, QStringLiteral("g"), false);
    ASSERT_EQ(semDocumentos.size(), 1u);
    EXPECT_TRUE(semDocumentos[0].documentos.empty());
    EXPECT_EQ(documentosEmTexto(semDocumentos[0].registro, QStringLiteral("credito")),
              "7\t000123\tNFE\t1\t10.5\t2\t" + QByteArray(64, 'b') +
                  "\n9\t000123\tNFE\t1\t10.5\t2\t" + QByteArray(64, 'b') + "\n");
    // A kind the record does not hold gives empty text, not an exception.
    EXPECT_TRUE(documentosEmTexto(semDocumentos[0].registro, QStringLiteral("consumo")).isEmpty());
}

TEST(RegistroGrupo, ARecordNotWholeOrOfAnotherVersionIsRefused) {
    const QByteArray texto = escreverRegistro({figura()});
    const QByteArray semFim = texto.left(texto.lastIndexOf("fim"));
    // If the header's text changed, this replace would alter nothing, the record would read
    // normally and the check below would fail.
    const QByteArray outraVersao =
        QByteArray(texto).replace("estorno-registro\t2", "estorno-registro\t1");
    // The closing line counts 1 figure and 2 documents; claiming 3 must be refused.
    const QByteArray contagem = QByteArray(texto).replace("fim\t1\t2", "fim\t1\t3");
    for (const QByteArray& ruim : {semFim, outraVersao, contagem, QByteArray()})
        EXPECT_THROW(lerRegistro(ruim, QStringLiteral("g")), plat::Exception)
            << ruim.left(40).data();
}

// The documents' fingerprint is the standard SHA-256, whatever the pieces it is fed in:
// every length around the block's edges, and long inputs in random pieces.
TEST(Sha256Compacto, EqualsTheStandardDigest) {
    // The fixed seed repeats the same bytes and pieces on every run, so a failure can be
    // reproduced.
    QRandomGenerator aleatorio(20261218);
    // Padding takes at least 9 bytes: 55 + 9 fills one 64-byte block, while 56 needs a second; 119
    // and 120 repeat that edge one block later.
    for (int tamanho : {0, 1, 55, 56, 57, 63, 64, 65, 119, 120, 128, 1000, 100000}) {
        QByteArray dados(tamanho, Qt::Uninitialized);
        for (char& c : dados)
            c = char(aleatorio.bounded(256));
        Sha256Compacto sha;
        for (qsizetype feito = 0; feito < dados.size();) {
            // Pieces run from 1 to 149 bytes, cut to what is left, so some end inside a block and
            // others span several.
            const qsizetype pedaco =
                std::min<qsizetype>(aleatorio.bounded(1, 150), dados.size() - feito);
            sha.addData(QByteArrayView(dados).sliced(feito, pedaco));
            feito += pedaco;
        }
        EXPECT_EQ(sha.result(), QCryptographicHash::hash(dados, QCryptographicHash::Sha256))
            << tamanho;
    }
}

} // namespace
