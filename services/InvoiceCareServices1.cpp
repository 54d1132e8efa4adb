/*
 * Declares a document-style SOAP interface with two operations that take plain values and return
 * aliases of wide text, then registers it and its types.
 */
#include "services/Contratos.h"
#include "services/ModulosContrato.h"

namespace InvoiceCareServices1 {

void Registrar() {
    const QString ns = Contratos::nsPadrao();
    Contratos::Catalogo catalogo(QStringLiteral("InvoiceCareServices1"));
    // Both aliases must exist before registrarInterface runs, since it raises for a result type
    // the catalogue does not know.
    catalogo.alias(QStringLiteral("ObterDadosNFeResult"), ns, plat::soap::ValueKind::WideText);
    catalogo.alias(QStringLiteral("ObterListagemNFeResult"), ns, plat::soap::ValueKind::WideText);

    const std::vector<Contratos::OperacaoDef> operacoes = {
        {"ObterDadosNFe", "userName, Password, chaveNFe: widestring", "ObterDadosNFeResult"},
        {"ObterListagemNFe",
         "userName, Password: widestring; tipoNfe: integer; PeriodoMesAno: widestring",
         "ObterListagemNFeResult"},
    };
    // The namespace ends in a slash, so the action placeholder follows it directly.
    Contratos::registrarInterface(
        {"InvoiceCareServicesSoap", "FD8528D2-28B5-6B58-DB7B-2B480F856475", "InvoiceCareServices1",
         ns, QStringLiteral("utf-8"), ns + QStringLiteral("%operationName%"),
         plat::soap::SoapStyle::Document},
        operacoes, catalogo);
    catalogo.registrar();
}

} // namespace InvoiceCareServices1
