#pragma once
// The adjustment's first reading of the EFD file: the check, and what the writing needs
// (where E100, E110 and the E116 of ICMS to pay are, the lines of the owned codes already
// there, and each E113 document's C100 with its items).
#include "tools/estorno-relatorio/efd/AjusteEfd.h"

#include <QByteArray>
#include <QDate>
#include <set>
#include <vector>

namespace Estorno::Efd {

// A document's C100 as the first reading found it.
struct Achado {
    int vezes = 0;
    std::vector<qint64> linhas;
    QByteArray codPart, codMod, ser, numDoc, dtDoc, chave;
    std::vector<QByteArray> itens; // its C170 items that are among the document's
};

// The first reading: the check, and what the writing needs.
struct Leitura {
    VerificadorEfd verificador;
    QByteArray fimPadrao = "\r\n";
    std::vector<qint64> linhasE100;
    QDate e100Inicio, e100Fim;
    qint64 linhaE110 = 0;
    FigurasE110 e110;
    std::vector<qint64> linhasE116Icms; // COD_OR 000, ICMS to pay
    qint64 valorE116Icms = 0;
    int proprios = 0; // E111 lines of the owned codes
    qint64 somaProprios = 0;
    std::vector<Achado> achados; // per document
};

// Reads entrada once; linhas gets its number of lines. Raises plat::Exception for a file
// that cannot be read.
void lerParaAjuste(const QString& entrada, const AjusteDoMes& ajuste,
                   const std::set<QByteArray>& codigos, Leitura& l, qint64& linhas);

} // namespace Estorno::Efd
