#pragma once
// The month's adjustments written into an EFD ICMS/IPI file, without a database: the E111
// lines the caller owns (with their E113 documents when asked), E110 worked out again, the
// E116 obligation of ICMS to pay following it, and every counter of the file recounted.
// The file is read twice as a stream (first to check it and find what the adjustment
// needs, then to write), so memory does not grow with it; the result goes through the one
// file writer and is checked as it is written.
#include "tools/estorno-relatorio/efd/VerificadorEfd.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <vector>

namespace Estorno::Efd {

// An E111 line the caller owns: its code, description and value. A value of zero writes no
// line, and takes out the line of that code an earlier application wrote.
struct LinhaE111 {
    QString codigo;    // COD_AJ_APUR
    QString descricao; // DESCR_COMPL_AJ
    qint64 centavos = 0;
};

enum class Operacao { Entrada = 0, Saida = 1 }; // IND_OPER of C100

// A document of an adjustment, found in the file's C100 by operation, number, series and
// issue date.
struct DocumentoE113 {
    QString codigoAjuste; // the E111 it belongs to
    Operacao operacao = Operacao::Entrada;
    QString numero, serie;
    QDate data;
    qint64 centavos = 0; // its part, VL_AJ_ITEM
    // The document's item codes: COD_ITEM is the one of them its C170 lines carry, when
    // exactly one does.
    QStringList itens;
    QString descricao; // how messages name it
};

struct AjusteDoMes {
    QStringList cnpjs; // of the group: the file's 0000 must be one of them (digits compared)
    int ano = 0;
    int mes = 0;
    std::vector<LinhaE111> linhas;
    bool e113 = false;
    // Per E111 with documents, their parts add up to its value.
    std::vector<DocumentoE113> documentos;
    // Documents the file does not have are left out, instead of nothing being written.
    bool omitirFaltantes = false;
};

struct DocumentoFaltante {
    DocumentoE113 documento;
    QString motivo;
};

struct ResultadoAjuste {
    enum class Desfecho {
        Gravado,           // the file is written
        Recusado,          // not the group's or the month's file, or unsound: nothing written
        Faltantes,         // documents of the adjustment not in the file: nothing written
        SaidaComProblemas, // what would have been written fails the check: nothing written
        SemAjuste,         // no line has a value, and the file has none to take out
    };
    Desfecho desfecho = Desfecho::Recusado;
    QString motivo; // of a refusal
    std::vector<Problema> problemas;
    FigurasE110 antes, depois;
    bool campo14Mudou = false;
    bool tinhaAplicacaoAnterior = false; // the file had lines of the owned codes
    qint64 e116Antes = 0, e116Depois = 0;
    bool e116Mudou = false, e116Removido = false;
    int linhasE111 = 0, linhasE113 = 0;
    qint64 somaE113 = 0;
    std::vector<DocumentoFaltante> faltantes;
    qint64 linhasEntrada = 0, linhasSaida = 0;
};

// Applies the adjustment to the file entrada and writes saida (which may be entrada). Raises
// plat::Exception for a file that cannot be read or written, and for an adjustment whose own
// data do not hold (a document's parts that do not add up to its line).
ResultadoAjuste aplicarAjuste(const QString& entrada, const QString& saida,
                              const AjusteDoMes& ajuste);

// Checks a file on its own; every problem with its line.
std::vector<Problema> verificarArquivo(const QString& arquivo);

} // namespace Estorno::Efd
