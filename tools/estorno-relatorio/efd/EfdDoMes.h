#pragma once
// The batch tool's EFD file commands over the database: the month's adjustments of a
// company's CNPJ group (the E111 line of each kind configured for the company, as the
// synthetic reports work it out, and when asked the E113 documents from the analytic
// reports) applied to the EFD ICMS/IPI file the ERP generated; the check of a file; and the
// month close's step that finds a group's file in a folder. Each prints what it did and
// returns the tool's exit status: 0 done, 1 file or database error or problems found, 2 a
// bad argument, a file that is not the group's or the month's, or a refusal, 3 nothing to
// reverse.
#include <QString>
#include <vector>

namespace Estorno::Efd {

struct OpcoesEfd {
    bool e113 = false;            // write the documents of each adjustment
    bool omitirFaltantes = false; // leave out documents the file does not have
};

// Applies the month (mes "01" to "12") of company empresa's group to the file entrada and
// writes saida (which may be entrada; "-" is standard output). The input is checked first
// and the output as it is written; nothing is written when either has problems.
int aplicarEfdDoMes(int empresa, int ano, const QString& mes, const QString& entrada,
                    const QString& saida, const OpcoesEfd& opcoes);

// Checks a file: each problem printed with its line number, exit 1; nothing on a sound file.
int verificarArquivoEfd(const QString& arquivo);

// For the month close, per group: the file in pastaEfd whose 0000 is of the group's CNPJ and
// of the month, applied and written to destino.
struct EfdDoGrupo {
    int saida = 0;           // exit status, as aplicarEfdDoMes's
    bool semArquivo = false; // the folder has no file of the group's month (saida 3)
    QString entrada;         // the file found
    QString observacao;      // one line for the close's summary
};
EfdDoGrupo aplicarEfdDoGrupo(int empresa, int ano, const QString& mes, const QString& pastaEfd,
                             const QString& destino, const OpcoesEfd& opcoes);

// The parts of total (in cents) in proportion to the weights (positive), each rounded down
// to the cent and the cents left over given one each to the largest remainders (the first
// in order among equal ones): they add up to total exactly.
std::vector<qint64> repartir(qint64 total, const std::vector<qint64>& pesos);

} // namespace Estorno::Efd
