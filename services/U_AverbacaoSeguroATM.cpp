/*
 * Registers the RPC-style SOAP interface ATMWebSvrPortType with its seven operations. The table
 * pairs each operation with its parameter list and result type, and Registrar hands it over in one
 * call together with the service's names, encoding and action template. Parameters and results are
 * widestring throughout, numbers and dates included, so callers format those values themselves.
 */
#include "services/Contratos.h"
#include "services/ModulosContrato.h"

namespace U_AverbacaoSeguroATM {

namespace {
// Every operation starts with the user, the password and the ATM code.
const Contratos::OperacaoDef kOperacoes[] = {
    {"averbaCTe", "usuario, senha, codatm, xmlCTe: widestring", "widestring"},
    {"averbaCTe20", "usuario, senha, codatm, xmlCTe: widestring", "widestring"},
    {"averbaNFe", "usuario, senha, codatm, xmlNFe: widestring", "widestring"},
    {"averbaNFe20", "usuario, senha, codatm, xmlNFe: widestring", "widestring"},
    {"listaErros", "usuario, senha, codatm: widestring", "widestring"},
    {"AddBackMail",
     "usuario, senha, codatm, aplicacao, assunto, remetentes, destinatarios, corpo, chave, "
     "chaveresp: widestring",
     "widestring"},
    {"averbaATM",
     "usuario, senha, codatm, Serie, Numero, UFOrigem, UFDestino, Urbano, TipoMercadoria, "
     "ValorMercadoria, Placa, CodigoLiberacao, CPFMotorista, CNPJEmissor, OCD, IC, RI, "
     "TranspProprio, DataEmissao, TipoDocto, TipoTransporte, TipoMovimento, TaxaRCFDC, "
     "PercursoComplementar, PercursoComplementarTransporte, PercursoComplementarUFOrigem, "
     "PercursoComplementarUFDestino, RGMotorista, Ramo, Filial, Rastreado, Escolta, Observacoes, "
     "ValorContainner, ValorAcessorios, MeiosProprios, DataEmbarque, ValorFrete, ValorDespesas, "
     "ValorImpostos, ValorLucrosEsperados, ValorAvarias, CodigoDaMercadoria, HoraEmbarque, "
     "CEPOrigem, CEPDestino, CNPJDDR, MercadoriaNova, TipoDeViagem: widestring",
     "widestring"},
};
} // namespace

void Registrar() {
    // The catalogue stays empty because widestring needs no class or array. It is const and its
    // registrar is not called, as there is nothing to add.
    const Contratos::Catalogo semTipos(QStringLiteral("U_AverbacaoSeguroATM"));
    // With the operation name put in place of %operationName%, averbaCTe gives the action
    // urn:ATMWebSvr#averbaCTe.
    Contratos::registrarInterface(
        {"ATMWebSvrPortType", "7B838219-78E4-EEC2-9CDB-E58C0CBE8435", "U_AverbacaoSeguroATM",
         QStringLiteral("urn:ATMWebSvr"), QStringLiteral("ISO-8859-1"),
         QStringLiteral("urn:ATMWebSvr#%operationName%"), plat::soap::SoapStyle::Rpc},
        kOperacoes, semTipos);
}

} // namespace U_AverbacaoSeguroATM
