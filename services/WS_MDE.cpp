/*
 * Registers ISDM, an RPC-style interface for fetching a stored XML and listing invoices. It
 * follows the same path as the WS_CEP module: struct, array and members go into the catalogue, two
 * operations are added to the provider's list, the interface is registered with both, and the
 * catalogue comes last.
 */
#include "services/Contratos.h"
#include "services/ModulosContrato.h"

namespace WS_MDE {

void Registrar() {
    Contratos::Catalogo catalogo(QStringLiteral("WS_MDE"));
    // NFeStruct is declared under urn:U_SDM, not under urn:U_SDM-ISDM, the namespace of the
    // interface.
    catalogo.classeUnica(QStringLiteral("NFeStruct"), QStringLiteral("urn:U_SDM"));
    catalogo.arranjo(QStringLiteral("NFeStructArray"), QStringLiteral("NFeStruct"));
    // Eleven of the fourteen members are text, the three dates among them; nnf, codnf and eventos
    // are integers. Code that needs dtemissao as a date has to parse it.
    catalogo.membros(QStringLiteral("NFeStruct"), {
                                                      {"chave", "widestring", 0},
                                                      {"situacao", "widestring", 0},
                                                      {"serie", "widestring", 0},
                                                      {"dtautorizacao", "widestring", 0},
                                                      {"dtemissao", "widestring", 0},
                                                      {"dtcancelamento", "widestring", 0},
                                                      {"docdestinatario", "widestring", 0},
                                                      {"nomedestinatario", "widestring", 0},
                                                      {"cnpj", "widestring", 0},
                                                      {"nnf", "integer", 0},
                                                      {"codnf", "integer", 0},
                                                      {"xmldestinatario", "widestring", 0},
                                                      {"eventos", "integer", 0},
                                                      {"email", "widestring", 0},
                                                  });

    std::vector<Contratos::OperacaoDef> operacoes = Contratos::operacoesProvedor();
    // The provider's operations keep the first places and these two follow them.
    operacoes.push_back({"XmlArmazenado", "grupo, chave: widestring", "byte"});
    // Six parameters in three groups: limit splits the text ones, so customwhere needs a
    // widestring of its own.
    operacoes.push_back({"ConsultaNotasDestinadas",
                         "grupo, cnpj, datainicial, datafinal: widestring; limit: integer; "
                         "customwhere: widestring",
                         "NFeStructArray"});
    Contratos::registrarInterface({"ISDM", "6607CE3B-B9F4-6F4A-23F9-A2B5F01AC181", "WS_MDE",
                                   QStringLiteral("urn:U_SDM-ISDM"), QStringLiteral("utf-8"),
                                   QStringLiteral("urn:U_SDM-ISDM#%operationName%"),
                                   plat::soap::SoapStyle::Rpc},
                                  operacoes, catalogo);
    catalogo.registrar();
}

} // namespace WS_MDE
