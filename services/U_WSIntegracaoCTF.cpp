/*
 * Registers the document-style interface WsCopiaSoap, together with the types it exchanges and a
 * login header. Registrar first fills the catalogue with classes and their members, then registers
 * the interface against it, then ties the header to the GUID that call returns, and last registers
 * the catalogue itself. The header step depends on both earlier ones: it needs the GUID and the
 * SoapLogin entry.
 */
#include "services/Contratos.h"
#include "services/ModulosContrato.h"

namespace U_WSIntegracaoCTF {

void Registrar() {
    using namespace plat::soap;
    const QString ns = Contratos::nsPadrao();
    Contratos::Catalogo catalogo(QStringLiteral("U_WSIntegracaoCTF"));
    Contratos::OpcoesClasse cabecalho;
    // Only SoapLogin is declared with the header option; VO and ParametrosCopia are declared
    // without options.
    cabecalho.cabecalho = true;
    catalogo.classe(QStringLiteral("SoapLogin"), {ns}, cabecalho);
    catalogo.classeUnica(QStringLiteral("VO"), ns);
    // ParametrosCopia refers to VO by name, so VO is declared first.
    catalogo.classeUnica(QStringLiteral("ParametrosCopia"), ns, QStringLiteral("VO"));
    // IS_OPTN marks both members optional, while the 0 given for the members of ParametrosCopia
    // sets no flag.
    catalogo.membros(QStringLiteral("SoapLogin2"), {
                                                       {"login", "string", IS_OPTN},
                                                       {"senha", "string", IS_OPTN},
                                                   });
    catalogo.membros(QStringLiteral("ParametrosCopia"), {
                                                            {"Ponteiro", "integer", 0},
                                                            {"CodTemplate", "integer", 0},
                                                            {"QtdRegistro", "integer", 0},
                                                        });

    const std::vector<Contratos::OperacaoDef> operacoes = {
        {"ListarTemplatesDisponiveis", "", "string"},
        {"RecuperarCopia", "parametroCopia: ParametrosCopia", "string"},
    };
    const QUuid guid = Contratos::registrarInterface(
        {"WsCopiaSoap", "E69F53A7-E4D3-927F-A353-7E60B55C7EED", "U_WSIntegracaoCTF", ns,
         QStringLiteral("utf-8"), ns + QStringLiteral("%operationName%"), SoapStyle::Document},
        operacoes, catalogo);
    // The login travels in the header of every operation, and may be left out.
    InvRegistry().registerHeaderClass(
        guid, {static_cast<const ClassInfo*>(catalogo.tipo(QStringLiteral("SoapLogin"))),
               QStringLiteral("SoapLogin"), ns, QString(), false});
    catalogo.registrar();
}

} // namespace U_WSIntegracaoCTF
