// The EFD file without a database: the check (a sound file of every shape passes, each fault
// is named with its line), the month's adjustment written into files of unusual shapes (the
// output passes the check, keeps every line it does not touch, and applying twice equals
// applying once), the refusals that write nothing, the E113 documents, and the parts.
#include "tools/estorno-relatorio/efd/AjusteEfd.h"
#include "platform/app/Exceptions.h"
#include "tests/efd/MontadorEfd.h"
#include "tools/estorno-relatorio/efd/EfdDoMes.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Estorno::Efd;
using Desfecho = ResultadoAjuste::Desfecho;

namespace {

// These two codes mark the lines that the adjustment owns. Other credit reversals in the test
// files, such as SP010005, have different codes and must survive it.
const QByteArray kConsumo = "SP019998", kCredito = "SP019999";

// Returns a marker for a file that cannot be opened. It could not be mistaken for EFD text, so a
// comparison with it proves that nothing was written.
QByteArray ler(const QString& caminho) {
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        return "<missing>";
    return f.readAll();
}

// The ASSERT needs a void function and leaves only this helper, not the calling test. The file is
// closed when f goes out of scope, so the content is complete before another reader opens it.
void gravar(const QString& caminho, const QByteArray& conteudo) {
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(conteudo);
}

// Gives an empty text for no problems. Tests compare it with "" instead of checking a size, so a
// failure prints the problems and their lines.
std::string problemas(const std::vector<Problema>& ps) {
    std::string t;
    for (const Problema& p : ps)
        t += p.comLinha().toStdString() + "\n";
    return t;
}

// A March 2026 adjustment with the amounts in cents, so 12345 stands for 123,45. A zero amount is
// valid and gives no E111 line.
AjusteDoMes ajusteDe(qint64 consumo, qint64 credito) {
    AjusteDoMes a;
    a.cnpjs = {QStringLiteral("11.222.333/0001-81")};
    a.ano = 2026;
    a.mes = 3;
    a.linhas = {
        {QString::fromLatin1(kConsumo), QStringLiteral("Estorno consumo pr\u00f3prio 03/2026"),
         consumo},
        {QString::fromLatin1(kCredito), QStringLiteral("Estorno sa\u00eddas 03/2026"), credito}};
    return a;
}

// Applies the adjustment to a file's bytes in a folder of its own.
struct Aplicado {
    ResultadoAjuste r;
    QByteArray saida; // "<missing>" when nothing was written
};

// Input and output are separate files here, which lets the test see both a missing output and a
// changed input. The bytes are read into the result because the folder goes away on return.
Aplicado aplicar(const QByteArray& entrada, const AjusteDoMes& ajuste) {
    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("efd.txt"));
    const QString out = dir.filePath(QStringLiteral("efd-ajustada.txt"));
    gravar(in, entrada);
    // Elements in braces are evaluated from left to right, so the output is read after
    // aplicarAjuste has finished.
    Aplicado a{aplicarAjuste(in, out, ajuste), ler(out)};
    EXPECT_EQ(ler(in), entrada) << "the input changed";
    return a;
}

// Goes through a real file, so the check under test reads from disk as it would for a user's file.
std::vector<Problema> verificar(const QByteArray& arquivo) {
    QTemporaryDir dir;
    const QString p = dir.filePath(QStringLiteral("efd.txt"));
    gravar(p, arquivo);
    return verificarArquivo(p);
}

// The lines (with their ends) that the adjustment does not touch: all but E110, E116, E990,
// Bloco 9's counters and the owned E111 lines with what hangs under them.
std::vector<QByteArray> intocadas(const QByteArray& arquivo) {
    std::vector<QByteArray> l;
    // Remembers whether the last E111 was one of the two owned ones. E112 and E113 lines keep the
    // state of the E111 above them, and another register clears it, so what hangs under a foreign
    // E111 is kept and what hangs under an owned one is dropped.
    bool proprio = false;
    for (const QByteArray& x : linhasComFim(arquivo)) {
        const QByteArray reg = registroDe(x);
        if (reg == "E111")
            proprio = x.startsWith("|E111|" + kConsumo) || x.startsWith("|E111|" + kCredito);
        else if (reg != "E112" && reg != "E113")
            proprio = false;
        if (proprio || reg == "E110" || reg == "E116" || reg == "E990" || reg == "9900" ||
            reg == "9990" || reg == "9999")
            continue;
        // Kept with its line end, so a changed end counts as a difference too.
        l.push_back(x);
    }
    return l;
}

// Reads the E110 amounts in cents into a vector indexed by field number; places 0 and 1 stay
// unused. The line starts with a pipe, so the split puts an empty text at 0 and the register's
// name at 1, and c[n] is field n.
std::vector<qint64> e110DoArquivo(const QByteArray& arquivo) {
    std::vector<qint64> f(16, 0);
    for (const QByteArray& x : linhasComFim(arquivo))
        if (registroDe(x) == "E110") {
            const QList<QByteArray> c = x.trimmed().split('|');
            for (int n = 2; n <= 15; ++n) {
                const QList<QByteArray> v = c[n].split(',');
                // 123,45 becomes 123 x 100 + 45 = 12345. A value without a comma has no second
                // part and value(1) counts as zero. The digits after the comma are taken as cents
                // just as they stand, so there must be two of them.
                f[size_t(n)] = v[0].toLongLong() * 100 + v.value(1).toLongLong();
            }
        }
    return f;
}

// Drops the line ends, so the results can be compared with literals and between CRLF and LF files.
std::vector<QByteArray> linhasDoRegistro(const QByteArray& arquivo, const QByteArray& reg) {
    std::vector<QByteArray> l;
    for (const QByteArray& x : linhasComFim(arquivo))
        if (registroDe(x) == reg)
            l.push_back(x.trimmed());
    return l;
}

// Finds the first line with that start and gives its index from zero; the line number in a problem
// is one more. Not finding it records a failure and returns 0, so that the caller can still index
// a list that is not empty.
size_t indiceDe(const std::vector<QByteArray>& linhas, const QByteArray& comeco) {
    for (size_t i = 0; i < linhas.size(); ++i)
        if (linhas[i].startsWith(comeco))
            return i;
    ADD_FAILURE() << "no line starting with " << comeco.toStdString();
    return 0;
}

TEST(EfdVerificacao, SoundFilesOfEveryShapePass) {
    MontadorEfd base;
    // Literals with accents are cut after the escape where the next letter is also a hex digit:
    // \xfa followed by "car" would otherwise be read as one longer escape.
    base.bloco0 = {"|0150|F1|Fornecedor A\xe7\xfa"
                   "car|1058|11111111000191||||3550308||||||",
                   "|0200|P1|A\xe7\xfa"
                   "car cristal||||KG|00|17019900||||18,00||"};
    base.debitos = 100000;
    base.creditos = 40000;
    const QByteArray chave = chaveNfe("11111111000191", 55, 1, 123, QDate(2026, 3, 2));
    // The codes differ in the fourth character, which decides the E110 field the value counts in;
    // an SP01 code, for instance, feeds field 05. E112 and E113 lines belong to the E111 above
    // them, so the order of this list matters.
    base.ajustes = {"|E111|SP000001|Outros d\xe9"
                    "bitos|1000,00|",
                    "|E111|SP010005|Estorno de outro cr\xe9"
                    "dito|10,00|",
                    "|E113|F1|55|1||123|02032026|P1|10,00|" + chave + '|',
                    "|E111|SP020002|Outros cr\xe9"
                    "ditos|5,00|",
                    "|E112||1234|||Processo|",
                    "|E111|SP040001|Dedu\xe7\xe3o|1,00|",
                    "|E111|SP050001|D\xe9"
                    "bito especial|2,00|"};
    // Credits of 9.000,00 against debits of 1.000,00 leave nothing to pay. The adjustments are
    // cleared as well, since the special debit among them would still call for an E116.
    MontadorEfd credor = base;
    credor.creditos = 900000;
    credor.ajustes.clear();
    MontadorEfd duasObrigacoes = base;
    duasObrigacoes.e116Automatico = false;
    const std::vector<qint64> f = base.e110();
    // The obligations must add up to field 13 plus field 15. Field 13 is 1000 + 1000 + 10 - 400 -
    // 5 - 1 = 1604,00 and field 15 holds the special debit of 2,00.
    duasObrigacoes.e116 = {{"000", f[13]}, {"090", f[15]}};
    const struct {
        const char* nome;
        MontadorEfd montador;
        QByteArray fim;
        bool fimNaUltima;
    } casos[] = {
        {"CRLF, every kind of E111, E112 and E113", base, "\r\n", true},
        {"LF without the last line's end", base, "\n", false},
        {"credit balance, no E116", credor, "\r\n", true},
        {"two obligations", duasObrigacoes, "\n", true},
    };
    for (const auto& c : casos)
        EXPECT_EQ(problemas(verificar(juntar(c.montador.linhas(), c.fim, c.fimNaUltima))), "")
            << c.nome;
}

// One sound file is altered in one way per case, and the check has to report the expected text on
// the expected line.
TEST(EfdVerificacao, EachFaultIsNamedWithItsLine) {
    MontadorEfd m;
    m.bloco0 = {"|0150|F1|Fornecedor|1058|11111111000191||||3550308||||||",
                "|0200|P1|A\xe7\xfa"
                "car||||KG|00|17019900||||18,00||"};
    m.blocoC = {"|C100|0|1|F1|55|00|1|123||02032026|05032026|100,00|0|0|0|100,00|0|0|0|0|0|0|0|0|"
                "0|0|0|0|0|",
                "|C170|1|P1|A\xe7\xfa"
                "car|1|KG|100,00|0|0|000|1102|1|100,00|18,00|18,00|0|0|0|0||"
                "0|0|0|0|0|0|0|0|0|0|0|0|0||"};
    // With the E111 of 10,00 below, the ICMS to pay is 1000 - 400 + 10 = 610,00. That is why an
    // E116 of 600,00, which would suit the file without its E111, is one of the faults.
    m.debitos = 100000;
    m.creditos = 40000;
    const QByteArray chave = chaveNfe("11111111000191", 55, 1, 123, QDate(2026, 3, 2));
    m.ajustes = {"|E111|SP019998|Estorno|10,00|",
                 "|E113|F1|55|1||123|02032026|P1|10,00|" + chave + '|'};
    const std::vector<QByteArray> bom = m.linhas();
    // If the unaltered file had problems, a case could pass because of them and not because of its
    // own fault.
    ASSERT_EQ(problemas(verificar(juntar(bom))), "");

    using Troca = std::function<void(std::vector<QByteArray>&)>;
    // Captures by value because the returned function is stored in the table of cases and runs
    // after this call has ended.
    const auto trocar = [](const char* comeco, QByteArray nova) -> Troca {
        return [=](std::vector<QByteArray>& l) { l[indiceDe(l, comeco)] = nova; };
    };
    QByteArray chaveRuim = chave;
    // The key has 44 digits and index 43 is the check digit. Adding one, with 9 going to 0, makes
    // that digit wrong and leaves the number, series and model in the key as they were.
    chaveRuim[43] = chaveRuim[43] == '9' ? '0' : char(chaveRuim[43] + 1);
    const struct {
        const char* nome;
        Troca troca;
        const char* registroDaLinha; // the line named (first of that start), or "" for the last
        const char* texto;
    } casos[] = {
        {"block E's count", trocar("|E990|", "|E990|99|"), "|E990|", "E990 diz 99 linhas"},
        {"block C's count", trocar("|C990|", "|C990|3|"), "|C990|", "C990 diz 3"},
        {"a register's 9900", trocar("|9900|C170|", "|9900|C170|2|"), "|9900|C170|",
         "9900 diz 2 linhas do registro C170"},
        {"a register without its 9900",
         [](auto& l) {
             // Repeats the C170 without touching a counter. The 9900 still says one where the file
             // has two, and the block and file totals are off as well.
             l.insert(l.begin() + long(indiceDe(l, "|C170|")) + 1, l[indiceDe(l, "|C170|")]);
         },
         "|9900|C170|", "9900 diz 1 linhas do registro C170"},
        {"9990", trocar("|9990|", "|9990|2|"), "|9990|", "9990 diz 2"},
        {"a block without its closing register",
         [](auto& l) { l.erase(l.begin() + long(indiceDe(l, "|E990|"))); }, "|9001|",
         "o bloco E acaba sem o seu E990"},
        {"a block without its opening register",
         [](auto& l) { l.erase(l.begin() + long(indiceDe(l, "|C001|"))); }, "|C100|",
         "o bloco C deve começar pelo C001, não por C100"},
        {"9999", trocar("|9999|", "|9999|7|"), "|9999|", "9999 diz 7"},
        {"E110 field 05 against the E111", trocar("|E111|", "|E111|SP019998|Estorno|11,00|"),
         "|E110|", "campo 05 VL_ESTORNOS_CRED"},
        {"E110 field 13", trocar("|E116|", "|E116|000|600,00|10042026|046-2|||||032026|"), "|E110|",
         "as obrigações E116 somam 600,00"},
        {"an E111 code of another state", trocar("|E111|", "|E111|RJ019998|Estorno|10,00|"),
         "|E111|", "outra UF"},
        {"an E111 code that is not of own operations",
         trocar("|E111|", "|E111|SP119998|Estorno|10,00|"), "|E111|", "COD_AJ_APUR"},
        {"an E113 participant not in 0150",
         trocar("|E113|", "|E113|F9|55|1||123|02032026|P1|10,00|" + chave + '|'), "|E113|",
         "participante \"F9\""},
        {"an E113 item not in 0200",
         trocar("|E113|", "|E113|F1|55|1||123|02032026|P9|10,00|" + chave + '|'), "|E113|",
         "item \"P9\""},
        {"an E113 number of zero", trocar("|E113|", "|E113|F1|55|1||0|02032026|P1|10,00||"),
         "|E113|", "NUM_DOC"},
        {"a key with a wrong check digit",
         trocar("|E113|", "|E113|F1|55|1||123|02032026|P1|10,00|" + chaveRuim + '|'), "|E113|",
         "dígito verificador"},
        {"a key of another number",
         trocar("|E113|", "|E113|F1|55|1||124|02032026|P1|10,00|" + chave + '|'), "|E113|",
         "é do documento 123 série 1"},
        {"a model 65 document with a participant",
         trocar("|E113|", "|E113|F1|65|1||123|02032026|P1|10,00||"), "|E113|",
         "modelo 65 não tem participante"},
        {"an E113 outside an E111",
         [](auto& l) { std::swap(l[indiceDe(l, "|E111|")], l[indiceDe(l, "|E113|")]); }, "|E113|",
         "E113 fora de um E111"},
        {"a line after 9999", [](auto& l) { l.push_back("|9999|30|"); }, "", "depois do 9999"},
        {"text that is no register", trocar("|C170|", "C170 sem barras"), "C170 sem",
         "não é um registro"},
    };
    for (const auto& c : casos) {
        std::vector<QByteArray> l = bom;
        c.troca(l);
        // Looked up after the alteration, since inserting or removing a line moves the ones below.
        // An empty start means the last line of the file. A block without its closing register is
        // reported where the next block begins, hence |9001| for block E.
        const qint64 linha =
            *c.registroDaLinha ? qint64(indiceDe(l, c.registroDaLinha)) + 1 : qint64(l.size());
        const std::vector<Problema> ps = verificar(juntar(l));
        // Other problems may be present: one missing line upsets several counters at once. The
        // case asks that one of them match in both line and text.
        const bool achou = std::any_of(ps.begin(), ps.end(), [&](const Problema& p) {
            return p.linha == linha && p.texto.contains(QString::fromUtf8(c.texto));
        });
        EXPECT_TRUE(achou) << c.nome << ": expected line " << linha << " \"" << c.texto
                           << "\", got:\n"
                           << problemas(ps);
    }
}

// A file that shows every shape the layout allows for the adjustment, with its expected
// E110 after it.
struct Forma {
    const char* nome;
    MontadorEfd montador;
    QByteArray fim = "\r\n";
    bool fimNaUltima = true;
    qint64 consumo = 0, credito = 0;
    // Whether field 14, the credit balance carried to the next month, should differ after the
    // adjustment. It does when the file starts or ends with a credit.
    bool campo14Muda = false;
};

std::vector<Forma> formas() {
    std::vector<Forma> fs;
    {
        Forma f{"balance due, CRLF, one E116", {}};
        f.montador.debitos = 100000;
        f.montador.creditos = 40000;
        // Due before: 1000 - 400 = 600,00. The reversals of 123,45 and 10,00 raise it to 733,45.
        f.consumo = 12345;
        f.credito = 1000;
        fs.push_back(f);
    }
    {
        Forma f{"LF without the last end, Latin-1 name, E111 of other codes, two E116", {}};
        f.fim = "\n";
        f.fimNaUltima = false;
        f.montador.nome = "Latic\xednios A\xe7"
                          "a\xed do Par\xe1 S.A.";
        f.montador.debitos = 500000;
        f.montador.creditos = 100000;
        f.montador.ajustes = {"|E111|SP000001|Outros d\xe9"
                              "bitos|1000,00|",
                              "|E111|SP010005|Estorno de outro cr\xe9"
                              "dito|10,00|",
                              "|E111|SP020002|Outros cr\xe9"
                              "ditos|5,00|",
                              "|E112||1234|||Processo|",
                              "|E111|SP040001|Dedu\xe7\xe3o|1,00|",
                              "|E111|SP050001|D\xe9"
                              "bito especial|2,00|"};
        f.montador.e116Automatico = false;
        // Taken after the adjustments are set, because e110() counts them: 5000 + 1000 + 10 - 1000
        // - 5 - 1 = 5004,00 to pay, and 2,00 of special debits.
        const std::vector<qint64> e = f.montador.e110();
        f.montador.e116 = {{"000", e[13]}, {"090", e[15]}};
        f.consumo = 99;
        f.credito = 5000000;
        fs.push_back(f);
    }
    {
        Forma f{"an earlier application, with its E113, replaced", {}};
        f.montador.bloco0 = {"|0150|F1|Fornecedor|1058|11111111000191||||3550308||||||"};
        f.montador.debitos = 100000;
        f.montador.creditos = 40000;
        f.montador.ajustes = {"|E111|SP000001|Outros d\xe9"
                              "bitos|3,00|",
                              "|E111|SP019998|Estorno antigo|50,00|",
                              "|E113|F1|55|1||123|02032026||50,00||",
                              "|E111|SP020002|Outros cr\xe9"
                              "ditos|5,00|"};
        // The owned line of 50,00 goes, together with its E113, and one of 70,00 takes its place.
        // The ICMS to pay therefore moves by 20,00, from 648,00 to 668,00, and not by 70,00.
        f.consumo = 7000;
        fs.push_back(f);
    }
    {
        Forma f{"credit balance that stays one, no E116, no 9900 for E111 yet", {}};
        f.montador.debitos = 10000;
        f.montador.creditos = 50000;
        // The credit falls from 400,00 to 250,00 and there is still nothing to pay, so no E116 may
        // appear.
        f.consumo = 15000;
        f.campo14Muda = true;
        fs.push_back(f);
    }
    {
        Forma f{"credit balance turned into a balance due; the E116 000 carries DEB_ESP", {}};
        f.montador.debitos = 10000;
        f.montador.creditos = 15000;
        f.montador.ajustes = {"|E111|SP050001|D\xe9"
                              "bito especial|20,00|"};
        // A credit of 50,00 less a reversal of 80,00 leaves 30,00 to pay. The E116 of code 000
        // already holds the 20,00 of special debits and has to become 50,00.
        f.consumo = 8000;
        f.campo14Muda = true;
        fs.push_back(f);
    }
    {
        Forma f{"balance due turned into a credit balance: an earlier line taken out", {}};
        f.montador.debitos = 10000;
        f.montador.creditos = 25000;
        f.montador.ajustes = {"|E111|SP019998|Estorno antigo|200,00|"};
        // With the earlier 200,00 the month owes 100 + 200 - 250 = 50,00; without it there is a
        // credit of 150,00. Both new amounts are zero, so the run has only a line to take out.
        f.consumo = 0;
        f.campo14Muda = true;
        fs.push_back(f);
    }
    {
        Forma f{"the credit balance carried in, and deductions larger than the balance", {}};
        f.montador.debitos = 30000;
        f.montador.creditos = 10000;
        f.montador.saldoAnterior = 5000;
        f.montador.ajustes = {"|E111|SP040001|Dedu\xe7\xe3o|200,00|"};
        // The balance is 300 - 100 - 50 = 150,00 and the deduction 200,00, so 50,00 is left over
        // as credit. Adding 40,00 and 0,01 makes the balance 190,01, still below the deduction,
        // and the credit shrinks to 9,99.
        f.consumo = 4000;
        f.credito = 1;
        f.campo14Muda = true;
        fs.push_back(f);
    }
    return fs;
}

TEST(EfdAplicacao, EveryShapeComesOutSoundKeepsItsLinesAndAppliesOnce) {
    for (const Forma& f : formas()) {
        const QByteArray entrada = juntar(f.montador.linhas(), f.fim, f.fimNaUltima);
        // An input with problems would be refused, so a wrong shape has to stop the test here and
        // not look like a fault of the adjustment.
        ASSERT_EQ(problemas(verificar(entrada)), "") << f.nome;
        const AjusteDoMes ajuste = ajusteDe(f.consumo, f.credito);
        const Aplicado a = aplicar(entrada, ajuste);
        ASSERT_EQ(a.r.desfecho, Desfecho::Gravado)
            << f.nome << ": " << a.r.motivo.toStdString() << "\n"
            << problemas(a.r.problemas);
        EXPECT_EQ(problemas(verificar(a.saida)), "") << f.nome;
        EXPECT_EQ(intocadas(a.saida), intocadas(entrada)) << f.nome;

        // What the file should now be: the same parts with the owned lines replaced.
        MontadorEfd esperado = f.montador;
        std::vector<QByteArray> ajustes;
        // The list is joined into text because intocadas works on a file. It removes an earlier
        // owned E111 with its E113 and leaves the foreign ones in their order.
        for (const QByteArray& x : intocadas(juntar(esperado.ajustes, "\n")))
            ajustes.push_back(x.trimmed());
        // The owned lines come after the foreign ones, own consumption first and the credit
        // reversal second. An amount of zero adds nothing.
        if (f.consumo > 0)
            ajustes.push_back("|E111|" + kConsumo + "|Estorno consumo pr\xf3prio 03/2026|" +
                              valorEfd(f.consumo) + '|');
        if (f.credito > 0)
            ajustes.push_back("|E111|" + kCredito +
                              "|Estorno sa\xed"
                              "das 03/2026|" +
                              valorEfd(f.credito) + '|');
        esperado.ajustes = ajustes;
        // With obligations given by hand, the first one, of code 000, takes the whole change in
        // field 13 and the others stay. In the LF shape that is 50.000,99 more, while the 090
        // keeps its 2,00. It must run after the new adjustments are set, since e110() reads them.
        if (!esperado.e116Automatico)
            esperado.e116[0].second += esperado.e110()[13] - f.montador.e110()[13];
        const std::vector<qint64> e = esperado.e110();
        EXPECT_EQ(e110DoArquivo(a.saida), e) << f.nome;
        // The result reports the E110 before and after; both have to agree with the builder's own
        // sums in the fourteen value fields, not merely with the text written.
        for (int n = 2; n <= 15; ++n) {
            EXPECT_EQ(a.r.antes.campo[size_t(n)], f.montador.e110()[size_t(n)]) << f.nome << n;
            EXPECT_EQ(a.r.depois.campo[size_t(n)], e[size_t(n)]) << f.nome << n;
        }
        EXPECT_EQ(a.r.campo14Mudou, f.campo14Muda) << f.nome;
        EXPECT_EQ(linhasDoRegistro(a.saida, "E111"),
                  linhasDoRegistro(juntar(esperado.linhas()), "E111"))
            << f.nome;
        EXPECT_EQ(linhasDoRegistro(a.saida, "E116"),
                  linhasDoRegistro(juntar(esperado.linhas()), "E116"))
            << f.nome;
        // Every line ends as the file's do; the last as it did.
        const std::vector<QByteArray> ls = linhasComFim(a.saida);
        // Asking for "\n" alone would also accept "\r\n", so for LF files the second condition
        // rules out a CRLF brought in by a new line.
        for (size_t i = 0; i + 1 < ls.size(); ++i)
            EXPECT_TRUE(ls[i].endsWith(f.fim) && (f.fim == "\r\n" || !ls[i].endsWith("\r\n")))
                << f.nome << " line " << i + 1;
        EXPECT_EQ(ls.back().endsWith('\n'), f.fimNaUltima) << f.nome;

        // Applying twice is applying once (with nothing to reverse, the second run finds
        // nothing to do and writes nothing).
        const Aplicado b = aplicar(a.saida, ajuste);
        if (f.consumo == 0 && f.credito == 0) {
            EXPECT_EQ(b.r.desfecho, Desfecho::SemAjuste) << f.nome;
            continue;
        }
        ASSERT_EQ(b.r.desfecho, Desfecho::Gravado) << f.nome << b.r.motivo.toStdString();
        // The second run has to recognise the first run's lines as its own; otherwise it would add
        // them again and double the reversal.
        EXPECT_TRUE(b.r.tinhaAplicacaoAnterior) << f.nome;
        EXPECT_EQ(b.saida, a.saida) << f.nome;
        // Here the first run's lines are replaced by equal ones, so even a shape whose field 14
        // changed the first time shows no change now.
        EXPECT_FALSE(b.r.campo14Mudou) << f.nome;
    }
}

TEST(EfdAplicacao, RefusalsWriteNothingAndSayWhy) {
    MontadorEfd m;
    m.debitos = 100000;
    m.creditos = 40000;
    // Changes the builder before the lines are made, so counters and totals follow the change and
    // the file stays consistent; the refusal then comes from the adjustment's own conditions.
    const auto com = [&](auto mudar) {
        MontadorEfd x = m;
        mudar(x);
        return juntar(x.linhas());
    };
    // Changes a finished line instead, which is how a counter can be made to disagree with the
    // file.
    const auto linhasTrocadas = [&](const char* comeco, const QByteArray& nova) {
        std::vector<QByteArray> l = m.linhas();
        l[indiceDe(l, comeco)] = nova;
        return juntar(l);
    };
    const struct {
        const char* nome;
        QByteArray arquivo;
        std::function<void(AjusteDoMes&)> mudar;
        const char* motivo;
        qint64 linhaProblema; // 0: none expected
    } casos[] = {
        {"another CNPJ",
         com([](MontadorEfd& x) { x.cnpj = "44555666000181"; }),
         {},
         "44555666000181",
         0},
        {"another month",
         com([](MontadorEfd& x) {
             x.inicio = QDate(2026, 2, 1);
             x.fim = QDate(2026, 2, 28);
         }),
         {},
         "01/02/2026 a 28/02/2026",
         0},
        {"a fortnight's file",
         com([](MontadorEfd& x) { x.fim = QDate(2026, 3, 15); }),
         {},
         "01/03/2026 a 15/03/2026",
         0},
        {"counters already wrong",
         linhasTrocadas("|E990|", "|E990|7|"),
         {},
         "problemas",
         qint64(indiceDe(m.linhas(), "|E990|")) + 1},
        {"a code of another state", juntar(m.linhas()),
         [](AjusteDoMes& a) { a.linhas[0].codigo = QStringLiteral("RJ019998"); }, "RJ019998", 0},
        {"a code that is no credit reversal", juntar(m.linhas()),
         [](AjusteDoMes& a) { a.linhas[1].codigo = QStringLiteral("SP029999"); }, "SP029999", 0},
        {"a description the file cannot carry", juntar(m.linhas()),
         [](AjusteDoMes& a) { a.linhas[0].descricao = QStringLiteral("a | b"); }, "a | b", 0},
        {"ICMS to pay moves and there is no E116 000",
         com([](MontadorEfd& x) {
             // The 090 carries the full 600,00, so the obligations add up and the input passes the
             // check. The refusal comes from there being no 000 line to take the extra 100,00.
             x.e116Automatico = false;
             x.e116 = {{"090", x.e110()[13]}};
         }),
         {},
         "COD_OR 000",
         0},
        {"ICMS to pay moves and there are two E116 000",
         com([](MontadorEfd& x) {
             // 500,00 and 100,00 add up to the right 600,00, but nothing says which of the two
             // should receive the change.
             x.e116Automatico = false;
             x.e116 = {{"000", 50000}, {"000", x.e110()[13] - 50000}};
         }),
         {},
         "2 obrigações E116 de código 000",
         0},
    };
    for (const auto& c : casos) {
        AjusteDoMes ajuste = ajusteDe(10000, 0);
        // A case that spoils the file leaves this function empty, and calling an empty
        // std::function would throw.
        if (c.mudar)
            c.mudar(ajuste);
        const Aplicado a = aplicar(c.arquivo, ajuste);
        EXPECT_EQ(a.r.desfecho, Desfecho::Recusado) << c.nome;
        EXPECT_EQ(a.saida, "<missing>") << c.nome;
        EXPECT_TRUE(a.r.motivo.contains(QString::fromUtf8(c.motivo)))
            << c.nome << ": " << a.r.motivo.toStdString();
        // The counter case must also name its line, and it must be the first problem listed. The
        // others are judged by the reason alone.
        if (c.linhaProblema > 0) {
            EXPECT_TRUE(!a.r.problemas.empty() && a.r.problemas.front().linha == c.linhaProblema)
                << c.nome << ": " << problemas(a.r.problemas);
        }

        // Written over itself, a refused file stays as it was.
        QTemporaryDir dir;
        const QString p = dir.filePath(QStringLiteral("efd.txt"));
        gravar(p, c.arquivo);
        EXPECT_EQ(aplicarAjuste(p, p, ajuste).desfecho, Desfecho::Recusado) << c.nome;
        EXPECT_EQ(ler(p), c.arquivo) << c.nome;
        // Counts hidden files too, so a temporary file left beside the original after a refusal
        // would be noticed.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1) << c.nome;
    }
}

TEST(EfdAplicacao, WrittenOverItselfAndNothingToDo) {
    MontadorEfd m;
    m.debitos = 100000;
    m.creditos = 40000;
    const QByteArray entrada = juntar(m.linhas());
    QTemporaryDir dir;
    const QString p = dir.filePath(QStringLiteral("efd.txt"));
    gravar(p, entrada);

    // Nothing to reverse and nothing of an earlier application: nothing is written.
    EXPECT_EQ(aplicarAjuste(p, p, ajusteDe(0, 0)).desfecho, Desfecho::SemAjuste);
    EXPECT_EQ(ler(p), entrada);

    ASSERT_EQ(aplicarAjuste(p, p, ajusteDe(500, 0)).desfecho, Desfecho::Gravado);
    const QByteArray uma = ler(p);
    EXPECT_NE(uma, entrada);
    // Source and target being the same file must not change a byte of the result.
    EXPECT_EQ(aplicar(entrada, ajusteDe(500, 0)).saida, uma);
    // Nothing to reverse now: the earlier line goes and the file is as the ERP wrote it.
    ASSERT_EQ(aplicarAjuste(p, p, ajusteDe(0, 0)).desfecho, Desfecho::Gravado);
    // Taking the line out has to restore E110, E116 and the counters, and also remove the 9900 of
    // E111 that the first run brought in; a leftover of any of them would show here.
    EXPECT_EQ(ler(p), entrada);
}

// Data that contradict themselves raise plat::Exception, unlike a file that does not suit the
// adjustment, which comes back as a result with Recusado. The file used is in order, so the data
// are the cause.
TEST(EfdAplicacao, AdjustmentDataThatDoNotHoldAreTheCallersFault) {
    const QByteArray entrada = [] {
        MontadorEfd m;
        m.debitos = 100;
        return juntar(m.linhas());
    }();
    AjusteDoMes partes = ajusteDe(1000, 0);
    // The documents of a code must add up to its line. Here they come to 999 cents against 1000,
    // one cent short.
    partes.e113 = true;
    partes.documentos = {{QString::fromLatin1(kConsumo),
                          Operacao::Entrada,
                          "1",
                          "1",
                          QDate(2026, 3, 2),
                          999,
                          {},
                          "doc"}};
    AjusteDoMes duplicado = ajusteDe(1000, 0);
    // Two lines with one code are refused even though the second amount is zero.
    duplicado.linhas[1].codigo = duplicado.linhas[0].codigo;
    AjusteDoMes negativo = ajusteDe(-1, 0);
    for (const AjusteDoMes* a : {&partes, &duplicado, &negativo})
        EXPECT_THROW(aplicar(entrada, *a), plat::Exception);
}

// A small file with the documents of an adjustment in its C100.
struct ComDocumentos {
    MontadorEfd m;
    QByteArray chave1, chave3;
    ComDocumentos() {
        // The key is made from the issuer, model, series, number and date that the matching C100
        // carries, because the check compares an E113's key with its number and series. The exit's
        // key uses the CNPJ of the company itself as issuer.
        chave1 = chaveNfe("11111111000191", 55, 1, 123, QDate(2026, 2, 27));
        chave3 = chaveNfe("11222333000181", 55, 2, 900, QDate(2026, 3, 10));
        m.bloco0 = {"|0150|F1|Fornecedor Um|1058|11111111000191||||3550308||||||",
                    "|0150|F2|Fornecedor Dois|1058|22222222000191||||3550308||||||",
                    "|0150|C1|Cliente|1058|33333333000191||||3550308||||||",
                    "|0200|P1|A\xe7\xfa"
                    "car|||||||||||",
                    "|0200|P2|Farinha|||||||||||",
                    "|0200|P3|Sal|||||||||||"};
        // Builds a C100 whose issue date and entry or exit date are the same. The operation digit,
        // 0 for an entry and 1 for an exit, is part of what identifies a document.
        const auto c100 = [](const char* oper, const char* part, const char* mod, const char* ser,
                             const char* num, const QByteArray& chave, const char* data) {
            return QByteArray("|C100|") + oper + "|1|" + part + '|' + mod + "|00|" + ser + '|' +
                   num + '|' + chave + '|' + data + '|' + data +
                   "|100,00|0|0|0|100,00|0|0|0|0|0|"
                   "0|0|0|0|0|0|0|0|";
        };
        const auto c170 = [](const char* n, const char* item) {
            return QByteArray("|C170|") + n + '|' + item +
                   "|x|1|UN|10,00|0|0|000|1102|1|10,00|"
                   "18,00|1,80|0|0|0|0||0|0|0|0|0|0|0|0|0|0|0|"
                   "0|0||";
        };
        // Order matters: a C170 belongs to the C100 above it, and that is how an item is tied to
        // its document.
        m.blocoC = {// entry 123 series 001 of 27/02: two items, one of them the document's
                    c100("0", "F1", "55", "001", "000000123", chave1, "27022026"), c170("1", "P1"),
                    c170("2", "P3"),
                    // entry 77 series 1 of 02/03: two of its items are the document's, so no item
                    c100("0", "F2", "55", "1", "77", "", "02032026"), c170("1", "P1"),
                    c170("2", "P2"),
                    // the same number and series as an exit: another document
                    c100("1", "C1", "55", "1", "77", "", "02032026"),
                    // an exit of 10/03, and a consumer's NFC-e without participant
                    c100("1", "C1", "55", "2", "900", chave3, "10032026"),
                    c100("1", "", "65", "3", "5", "", "11032026"), c170("1", "P2")};
        m.debitos = 100000;
        m.creditos = 40000;
    }
    static AjusteDoMes ajuste() {
        AjusteDoMes a = ajusteDe(10000, 1000);
        a.e113 = true;
        // The parts match the lines, 6000 + 4000 = 10000 and 600 + 400 = 1000, as aplicarAjuste
        // demands. Numbers and series are written differently from the C100 on purpose: "123"
        // against "000000123", and "077" with "001" against "77" with "1". Of the first document's
        // items P1 and P9, just P1 is in its C100.
        a.documentos = {{QString::fromLatin1(kConsumo),
                         Operacao::Entrada,
                         "123",
                         "1",
                         QDate(2026, 2, 27),
                         6000,
                         {"P1", "P9"},
                         "entrada 123"},
                        {QString::fromLatin1(kConsumo),
                         Operacao::Entrada,
                         "077",
                         "001",
                         QDate(2026, 3, 2),
                         4000,
                         {"P1", "P2"},
                         "entrada 77"},
                        {QString::fromLatin1(kCredito),
                         Operacao::Saida,
                         "900",
                         "2",
                         QDate(2026, 3, 10),
                         600,
                         {},
                         "saída 900"},
                        {QString::fromLatin1(kCredito),
                         Operacao::Saida,
                         "5",
                         "3",
                         QDate(2026, 3, 11),
                         400,
                         {"P2"},
                         "NFC-e 5"}};
        return a;
    }
};

TEST(EfdE113, DocumentsTakeTheirDataFromTheFilesC100) {
    ComDocumentos d;
    const QByteArray entrada = juntar(d.m.linhas());
    const Aplicado a = aplicar(entrada, ComDocumentos::ajuste());
    ASSERT_EQ(a.r.desfecho, Desfecho::Gravado)
        << a.r.motivo.toStdString() << problemas(a.r.problemas);
    EXPECT_EQ(problemas(verificar(a.saida)), "");
    // Number and series appear as the C100 writes them, not as they were asked for. The item is
    // filled in when exactly one of the document's items is in the C100, so entry 77, which has
    // both P1 and P2, leaves it empty. The consumer's model 65 has no participant.
    const std::vector<QByteArray> esperado = {
        "|E111|SP019998|Estorno consumo pr\xf3prio 03/2026|100,00|",
        "|E113|F1|55|001||000000123|27022026|P1|60,00|" + d.chave1 + '|',
        "|E113|F2|55|1||77|02032026||40,00||",
        "|E111|SP019999|Estorno sa\xed"
        "das 03/2026|10,00|",
        "|E113|C1|55|2||900|10032026||6,00|" + d.chave3 + '|',
        "|E113||65|3||5|11032026|P2|4,00||",
    };
    std::vector<QByteArray> ajustes;
    for (const QByteArray& x : linhasComFim(a.saida))
        if (registroDe(x) == "E111" || registroDe(x) == "E113")
            ajustes.push_back(x.trimmed());
    EXPECT_EQ(ajustes, esperado);
    EXPECT_EQ(a.r.linhasE113, 4);
    // The parts of both codes together, in cents: 6000 + 4000 + 600 + 400.
    EXPECT_EQ(a.r.somaE113, 11000);
    // The 9900 of E113, absent before, comes right after E111's.
    const std::vector<QByteArray> l = linhasDoRegistro(a.saida, "9900");
    EXPECT_EQ(l[indiceDe(l, "|9900|E111|") + 1], "|9900|E113|4|");
    // A second run must replace the E113 lines along with their E111, and not pile them up.
    EXPECT_EQ(aplicar(a.saida, ComDocumentos::ajuste()).saida, a.saida);
}

TEST(EfdE113, DocumentsTheFileDoesNotHaveAreListedAndNothingIsWrittenUnlessLeftOut) {
    ComDocumentos d;
    // Two C100 of the same entry: which one the document is cannot be told.
    d.m.blocoC.push_back("|C100|0|1|F1|55|00|1|44||05032026|05032026|1,00|0|0|0|1,00|0|0|0|0|0|0|0|"
                         "0|0|0|0|0|0|");
    d.m.blocoC.push_back("|C100|0|1|F2|55|00|1|44||05032026|05032026|1,00|0|0|0|1,00|0|0|0|0|0|0|0|"
                         "0|0|0|0|0|0|");
    const QByteArray entrada = juntar(d.m.linhas());
    AjusteDoMes ajuste = ComDocumentos::ajuste();
    // Lowered by 10,00 to make room for the two entries added below: 5000 + 4000 + 700 + 300 is
    // again the 10000 of the line. Without this the call would throw before any document was
    // looked for.
    ajuste.documentos[0].centavos = 5000;
    ajuste.documentos.push_back({QString::fromLatin1(kConsumo),
                                 Operacao::Entrada,
                                 "999",
                                 "1",
                                 QDate(2026, 3, 3),
                                 700,
                                 {},
                                 "entrada 999"});
    ajuste.documentos.push_back({QString::fromLatin1(kConsumo),
                                 Operacao::Entrada,
                                 "44",
                                 "1",
                                 QDate(2026, 3, 5),
                                 300,
                                 {},
                                 "entrada 44"});
    // the exit of 10/03 asked as an entry is not found either
    ajuste.documentos[2].operacao = Operacao::Entrada;

    const Aplicado a = aplicar(entrada, ajuste);
    // Not finding documents has a result of its own, which lists them, so the caller can show them
    // and ask again with omitirFaltantes.
    EXPECT_EQ(a.r.desfecho, Desfecho::Faltantes);
    EXPECT_EQ(a.saida, "<missing>");
    std::vector<std::pair<QString, qint64>> faltantes;
    for (const DocumentoFaltante& f : a.r.faltantes)
        faltantes.push_back({f.documento.descricao, f.documento.centavos});
    // In the order they were asked for, with their amounts. Entry 44 is here although the file has
    // that number, because two participants share it.
    const std::vector<std::pair<QString, qint64>> esperados = {
        {"saída 900", 600}, {"entrada 999", 700}, {"entrada 44", 300}};
    EXPECT_EQ(faltantes, esperados);
    EXPECT_TRUE(a.r.faltantes.back().motivo.contains(QStringLiteral("2 C100")))
        << a.r.faltantes.back().motivo.toStdString();

    ajuste.omitirFaltantes = true;
    const Aplicado b = aplicar(entrada, ajuste);
    ASSERT_EQ(b.r.desfecho, Desfecho::Gravado) << b.r.motivo.toStdString();
    EXPECT_EQ(problemas(verificar(b.saida)), "");
    EXPECT_EQ(b.r.linhasE113, 3);
    // The omitted parts are not spread over the others: the E113 lines come to 94,00 while the
    // E111 lines still come to 110,00.
    EXPECT_EQ(b.r.somaE113, 5000 + 4000 + 400);
    EXPECT_EQ(b.r.faltantes.size(), 3u);
    // The E111 values stay the month's figures.
    EXPECT_EQ(linhasDoRegistro(b.saida, "E111").front(),
              "|E111|SP019998|Estorno consumo pr\xf3prio 03/2026|100,00|");
}

TEST(EfdE113, AnOutputThatWouldFailTheCheckIsNotWritten) {
    // The ERP's C100 names a participant its 0150 lacks: the E113 taken from it would too.
    ComDocumentos d;
    // Only the participant's code changes, so the document is still found by operation, number,
    // series and date, and its E113 would carry F7.
    d.m.blocoC[0].replace("|C100|0|1|F1|", "|C100|0|1|F7|");
    const QByteArray entrada = juntar(d.m.linhas());
    // The check accepts this C100, since it compares the participants of E113 lines with the 0150.
    // The problem therefore shows up only when the output is checked.
    ASSERT_EQ(problemas(verificar(entrada)), "");
    const Aplicado a = aplicar(entrada, ComDocumentos::ajuste());
    EXPECT_EQ(a.r.desfecho, Desfecho::SaidaComProblemas);
    EXPECT_EQ(a.saida, "<missing>");
    ASSERT_EQ(a.r.problemas.size(), 1u) << problemas(a.r.problemas);
    EXPECT_TRUE(a.r.problemas[0].texto.contains(QStringLiteral("participante \"F7\"")))
        << problemas(a.r.problemas);
    // the line named is the E113's in what would have been written
    EXPECT_EQ(a.r.problemas[0].linha, qint64(indiceDe(d.m.linhas(), "|E110|")) + 1 + 2);
}

TEST(EfdArquivoGrande, ManyItemLinesAcrossTheReadersBuffer) {
    MontadorEfd m;
    m.bloco0 = {"|0150|F1|Fornecedor|1058|11111111000191||||3550308||||||",
                "|0200|P1|Item|||||||||||"};
    m.debitos = 123456789;
    m.creditos = 23456789;
    // 4000 documents of 50 items make 204.000 lines in block C. The lines differ in length as the
    // numbers grow, so line breaks fall at many positions of a read buffer, including between the
    // CR and the LF in the first round.
    for (int d = 0; d < 4000; ++d) {
        m.blocoC.push_back("|C100|0|1|F1|55|00|1|" + QByteArray::number(d + 1) +
                           "||02032026|02032026|1,00|0|0|0|1,00|0|0|0|0|0|0|0|0|0|0|0|0|0|");
        for (int i = 1; i <= 50; ++i)
            m.blocoC.push_back("|C170|" + QByteArray::number(i) +
                               "|P1|Item de descri\xe7\xe3o longa o bastante para encher o "
                               "buffer|1|UN|1,00|0|0|000|1102|1|1,00|18,00|0,18|0|0|0|0||0|0|0|0|"
                               "0|0|0|0|0|0|0|0|0||");
    }
    for (const QByteArray& fim : {QByteArray("\r\n"), QByteArray("\n")}) {
        const QByteArray entrada = juntar(m.linhas(), fim, false);
        ASSERT_GT(entrada.size(), 3 << 20);
        const AjusteDoMes ajuste = ajusteDe(98765, 4321);
        const Aplicado a = aplicar(entrada, ajuste);
        ASSERT_EQ(a.r.desfecho, Desfecho::Gravado) << a.r.motivo.toStdString();
        // two E111 lines and the 9900 of E111
        EXPECT_EQ(a.r.linhasSaida, qint64(linhasComFim(entrada).size()) + 3);
        EXPECT_EQ(problemas(verificar(a.saida)), "");
        // Compared inside EXPECT_TRUE, because EXPECT_EQ would try to print both lists if they
        // differed.
        EXPECT_TRUE(intocadas(a.saida) == intocadas(entrada));
        EXPECT_TRUE(aplicar(a.saida, ajuste).saida == a.saida);
    }
}

// Each part is rounded down and the cents left over go to the largest remainders, earlier parts
// first when these are equal. For 200 over three equal weights the parts are 66 with two cents
// left, so 67, 67, 66. In the last case the shares end in 703,6 and 308,4, and the spare cent goes
// to the first.
TEST(EfdPartes, PartsAddUpExactlyAndFollowTheWeights) {
    const struct {
        qint64 total;
        std::vector<qint64> pesos;
        std::vector<qint64> partes;
    } casos[] = {
        {100, {1, 1, 1}, {34, 33, 33}},      // the first of equal remainders gets the cent
        {10000, {6000, 4000}, {6000, 4000}}, // exact
        {1, {1, 1000000}, {0, 1}},           // the cent goes to the largest remainder
        {200, {1, 1, 1}, {67, 67, 66}},
        {0, {5, 7}, {0, 0}},
        {123456789012, {3, 7}, {37037036704, 86419752308}},
    };
    for (const auto& c : casos)
        EXPECT_EQ(repartir(c.total, c.pesos), c.partes) << c.total;

    // A fixed seed repeats the same 2000 divisions on each run, so a failure can be reproduced.
    QRandomGenerator aleatorio(42);
    for (int vez = 0; vez < 2000; ++vez) {
        const qint64 total = aleatorio.bounded(0, 100000000);
        std::vector<qint64> pesos(size_t(aleatorio.bounded(1, 40)));
        // Weights start at 1, so their sum, by which the shares are divided, cannot be zero.
        for (qint64& p : pesos)
            p = aleatorio.bounded(1, 5000000);
        const std::vector<qint64> partes = repartir(total, pesos);
        qint64 soma = 0, somaPesos = 0;
        for (size_t i = 0; i < pesos.size(); ++i) {
            soma += partes[i];
            somaPesos += pesos[i];
        }
        // Adding up exactly is what keeps the E113 lines equal to their E111; one cent lost here
        // would make the documents contradict the line.
        ASSERT_EQ(soma, total);
        // each part is its exact share rounded down or up
        for (size_t i = 0; i < pesos.size(); ++i) {
            // The product stays below 5 x 10^14, which a double holds exactly, so the division
            // alone rounds and the margin of 1e-6 is ample.
            const double exato = double(total) * double(pesos[i]) / double(somaPesos);
            ASSERT_LE(std::abs(double(partes[i]) - exato), 1.0 + 1e-6);
        }
    }
}

} // namespace
