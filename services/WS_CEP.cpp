/*
 * Registers ISDMCep, an RPC-style interface for looking up postal codes and addresses. Its
 * operations are the list from operacoesProvedor with two lookups appended, and both of these
 * return an array of CepStruct. Registrar declares the struct, its array and its members before
 * the interface, and registers the catalogue last.
 */
#include "services/Contratos.h"
#include "services/ModulosContrato.h"

namespace WS_CEP {

void Registrar() {
    // This namespace is used for CepStruct alone; the interface has its own, urn:U_SDM-ISDMCep.
    const QString ns = QStringLiteral("urn:ActionWebService");
    Contratos::Catalogo catalogo(QStringLiteral("WS_CEP"));
    catalogo.classeUnica(QStringLiteral("CepStruct"), ns);
    catalogo.arranjo(QStringLiteral("CepStructArray"), QStringLiteral("CepStruct"));
    catalogo.membros(QStringLiteral("CepStruct"), {
                                                      {"cod_munic", "widestring", 0},
                                                      {"cep", "widestring", 0},
                                                      {"endereco", "widestring", 0},
                                                      {"uf", "widestring", 0},
                                                      {"nome_munic", "widestring", 0},
                                                      {"bairro", "widestring", 0},
                                                  });

    // The list is this function's own vector, so the two appended rows do not reach other modules
    // that call operacoesProvedor.
    std::vector<Contratos::OperacaoDef> operacoes = Contratos::operacoesProvedor();
    operacoes.push_back({"ConsultaCep", "pHashAut, cep, pInfo: widestring", "CepStructArray"});
    operacoes.push_back({"ConsultaEndereco",
                         "pHashAut, endereco, bairro, nome_munic, uf: widestring; "
                         "limit: integer; pInfo: widestring",
                         "CepStructArray"});
    Contratos::registrarInterface({"ISDMCep", "FBC15975-7967-BAC4-3087-4AD43087F34B", "WS_CEP",
                                   QStringLiteral("urn:U_SDM-ISDMCep"), QStringLiteral("utf-8"),
                                   QStringLiteral("urn:U_SDM-ISDMCep#%operationName%"),
                                   plat::soap::SoapStyle::Rpc},
                                  operacoes, catalogo);
    catalogo.registrar();
}

} // namespace WS_CEP
