// The EFD file benchmark's program: "gerar FILE N" writes the EFD ICMS/IPI file of a large
// retailer's month with N C170 item lines (ten to a C100, CRLF, counters right); "aplicar IN
// OUT" applies a month's adjustment to it (two E111 lines, without E113), reading it twice
// as a stream and writing through the one file writer; "verificar FILE" checks it.
#include "tools/estorno-relatorio/efd/AjusteEfd.h"

#include <QCoreApplication>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

using namespace Estorno::Efd;

namespace {

// Every line goes through linha, which keeps the counters that the closing records are built from,
// so no total is worked out separately. Returns 1 if the file can't be opened or closed.
int gerar(const char* caminho, long long itens) {
    FILE* f = std::fopen(caminho, "wb");
    if (!f)
        return 1;
    // The buffer must be set before the first write to the stream.
    std::setvbuf(f, nullptr, _IOFBF, 1 << 20);
    std::map<std::string, long long> contagem;
    std::map<char, long long> bloco;
    long long total = 0;
    std::vector<std::string> ordem;
    const auto linha = [&](const std::string& t) {
        std::fputs(t.c_str(), f);
        std::fputs("\r\n", f);
        // Skips the leading pipe: "|C100|0|..." gives "C100", whose first letter is the block.
        const std::string reg = t.substr(1, 4);
        if (!contagem.count(reg))
            ordem.push_back(reg);
        ++contagem[reg];
        ++bloco[reg[0]];
        ++total;
    };
    const auto fechar = [&](char b) {
        // The closing record counts itself: block E has four lines before it, so it writes
        // "|E990|5|".
        linha(std::string("|") + b + "990|" + std::to_string(bloco[b] + 1) + "|");
    };
    linha("|0000|017|0|01032026|31032026|Supermercados Bom Pre\xe7o S.A.|11222333000181||SP|"
          "110042490114|3550308|||A|1|");
    linha("|0001|0|");
    for (int p = 1; p <= 200; ++p)
        linha("|0150|F" + std::to_string(p) + "|Fornecedor " + std::to_string(p) + "|1058|" +
              std::to_string(10000000000000LL + p) + "||||3550308||||||");
    for (int i = 1; i <= 5000; ++i)
        linha("|0200|P" + std::to_string(i) + "|Produto de supermercado n\xfamero " +
              std::to_string(i) + "|||UN|00|19053100||||18,00||");
    fechar('0');
    linha("|C001|0|");
    // Rounds up: 25 items need 3 documents, of 10, 10 and 5 lines.
    const long long documentos = (itens + 9) / 10;
    long long feitos = 0;
    char data[16];
    for (long long d = 1; d <= documentos; ++d) {
        // The day stays within 01 to 28: document 1 gives "02032026", document 28 "01032026".
        std::snprintf(data, sizeof data, "%02lld032026", 1 + d % 28);
        linha("|C100|0|1|F" + std::to_string(1 + d % 200) + "|55|00|1|" + std::to_string(d) + "||" +
              data + "|" + data + "|1234,56|0|0|0|1234,56|0|0|0|1234,56|222,22|0|0|0|0|0|0|0|0|");
        // feitos runs across documents and cuts the last one short, while i restarts at 1. The
        // product number stays within the 5000 written as 0200.
        for (int i = 1; i <= 10 && feitos < itens; ++i, ++feitos)
            linha("|C170|" + std::to_string(i) + "|P" + std::to_string(1 + (d * 10 + i) % 5000) +
                  "|Produto de supermercado|2|UN|123,45|0|0|000|1102|1|123,45|18,00|22,22|0|0|0|"
                  "0||0|0|0|0|0|0|0|0|0|0|0|0|0||");
    }
    fechar('C');
    linha("|E001|0|");
    linha("|E100|01032026|31032026|");
    // 900000,00 less 300000,00 leaves the 600000,00 that E116 repeats. These amounts are fixed,
    // whatever the number of items.
    linha("|E110|900000,00|0|0|0|300000,00|0|0|0|0|600000,00|0|600000,00|0|0|");
    linha("|E116|000|600000,00|10042026|046-2|||||032026|");
    fechar('E');
    linha("|9001|0|");
    // These three records are counted before they are written. Having them in contagem also stops
    // linha from appending to ordem while the loop below walks it.
    for (const char* r : {"9900", "9990", "9999"})
        ordem.push_back(r);
    contagem["9990"] = contagem["9999"] = 1;
    // One 9900 line is written per entry of ordem, its own included: with at least one item, 15
    // records so far plus these 3 give 18.
    contagem["9900"] = (long long)ordem.size();
    const std::map<std::string, long long> contadas = contagem; // writing counts again
    for (const std::string& r : ordem)
        linha("|9900|" + r + "|" + std::to_string(contadas.at(r)) + "|");
    // Adds this line and the 9999 line: 1 + 18 + 2 = 21.
    linha("|9990|" + std::to_string(bloco['9'] + 2) + "|");
    linha("|9999|" + std::to_string(total + 1) + "|");
    return std::fclose(f) == 0 ? 0 : 1;
}

int aplicar(const char* entrada, const char* saida) {
    AjusteDoMes a;
    // The CNPJ, year and month repeat those of the 0000 line that gerar writes.
    a.cnpjs = {QStringLiteral("11222333000181")};
    a.ano = 2026;
    a.mes = 3;
    a.linhas = {{QStringLiteral("SP019998"), QStringLiteral("Estorno consumo 03/2026"), 12345678},
                {QStringLiteral("SP019999"), QStringLiteral("Estorno saídas 03/2026"), 8765432}};
    const ResultadoAjuste r =
        aplicarAjuste(QString::fromLocal8Bit(entrada), QString::fromLocal8Bit(saida), a);
    if (r.desfecho != ResultadoAjuste::Desfecho::Gravado) {
        std::fprintf(stderr, "not written: %s\n", qPrintable(r.motivo));
        for (const Problema& p : r.problemas)
            std::fprintf(stderr, "%s\n", qPrintable(p.comLinha()));
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc == 4 && !std::strcmp(argv[1], "gerar"))
        return gerar(argv[2], std::atoll(argv[3]));
    if (argc == 4 && !std::strcmp(argv[1], "aplicar"))
        return aplicar(argv[2], argv[3]);
    if (argc == 3 && !std::strcmp(argv[1], "verificar")) {
        const auto ps = verificarArquivo(QString::fromLocal8Bit(argv[2]));
        for (const Problema& p : ps)
            std::printf("%s\n", qPrintable(p.comLinha()));
        // One problem found is enough for exit code 1; wrong usage gives 2.
        return ps.empty() ? 0 : 1;
    }
    std::fprintf(stderr, "usage: bench_efd gerar FILE N | aplicar IN OUT | verificar FILE\n");
    return 2;
}
