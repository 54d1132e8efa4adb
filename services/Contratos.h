#pragma once
// What the contract modules share: the namespaces their services publish, the short form in
// which they declare operations, and the catalogue through which each module defines its data
// types (descriptors first, so that the interface's records can name their namespaces) and then
// registers them in declaration order.
#include "platform/soap/InvokableRegistry.h"
#include "platform/soap/RemotableTypeRegistry.h"

#include <QHash>
#include <QString>
#include <initializer_list>
#include <span>
#include <vector>

namespace Contratos {

using plat::soap::ClassInfo;
using plat::soap::TypeInfo;
using plat::soap::ValueKind;

class Catalogo;

// Namespace the services' toolkit emits when none is set.
QString nsPadrao();
// Data-contract namespace of a path such as "Dominio.ObjetosDeValor.WebService.Carga".
QString nsContrato(const QString& caminho);
// Arrays of plain values, and the message body of stream uploads.
QString nsArrays();
QString nsMensagem();
// The services' own namespaces.
QString nsRavex();
QString nsPamCard();
QString nsSafeTrace();

// An operation as its interface declares it. Parameters in a short form: names sharing a type
// are listed before it, groups are separated by ";", and a group may start with "var"
// (in/out) or "out": "inicio, limite: integer; var OwnerData: variant".
struct OperacaoDef {
    const char* nome;
    const char* parametros; // "" for none
    const char* resultado;  // "" for none
};
QList<plat::soap::Parameter> parametros(const QString& texto);

// An operation whose parameters and result the published contract holds, not this unit.
constexpr OperacaoDef soNome(const char* nome) {
    return {nome, "", ""};
}

// The seven data-provider operations the data-module services begin with.
std::vector<OperacaoDef> operacoesProvedor();

struct InterfaceDef {
    const char* nome;
    const char* guid;
    const char* modulo;
    QString ns;
    QString codificacao;
    QString acaoPadrao;
    plat::soap::SoapStyle estilo;
};
// Registers the interface with its operations, its action rule and its style, and returns its
// identity for the records that follow. Every parameter and result type must be a built-in or a
// type of `catalogo`.
QUuid registrarInterface(const InterfaceDef& def, std::span<const OperacaoDef> operacoes,
                         const Catalogo& catalogo);

// A member as a data class declares it; `tipo` is a built-in ("string", "widestring",
// "integer", "smallint", "int64", "boolean", "double", "byte", "variant", "TXSDateTime",
// "TXSDecimal", "xml") or a type of the module; `item` names the items of an array member.
struct MembroDef {
    const char* nome;
    const char* tipo;
    int flags;
    const char* item = nullptr;
};

// How the classes of one XML type stand.
struct OpcoesClasse {
    QString base;                // XML name whose member class the member classes extend
    bool elementoNaBase = false; // element classes beside the member classes, on `base`
    bool cabecalho = false;      // a SOAP header
};

// The data types of one module (empty for a module that declares none).
class Catalogo {
public:
    explicit Catalogo(QString modulo);

    const QString& modulo() const { return m_modulo; }

    // An XML type declared in one namespace or, for namesakes, in several (in order): element
    // classes X, X2 … Xn deriving from member classes X(n+1) … X(2n), skipping a name the
    // module already uses.
    void classe(const QString& xml, const QStringList& namespaces, const OpcoesClasse& opcoes = {});
    // A class under its XML name, with no element class; `base` is a class name of the module.
    void classeUnica(const QString& xml, const QString& ns, const QString& base = {},
                     bool cabecalho = false);
    void enumeracao(const QString& nome, const QString& ns, const QStringList& membros,
                    const QString& nomeXml = {});
    // An array of a class (its member class, or the one of namesake `indice`), an enumeration
    // or a plain value kind; `nomeXml` for a numbered array registered under the plain name.
    void arranjo(const QString& nome, const QString& item, int indice = 1,
                 const QString& nomeXml = {});
    void arranjoSimples(const QString& nome, const QString& ns, ValueKind itemKind,
                        const QString& nomeXml = {});
    void alias(const QString& nome, const QString& ns, ValueKind base);
    void membros(const QString& classe, std::initializer_list<MembroDef> membros);

    // Member class of an XML name (of namesake `indice`, counting from 1).
    const ClassInfo* classeMembro(const QString& xml, int indice = 1) const;
    // A type of the module by name, defined here or not; raises for an unknown one.
    const TypeInfo* tipo(const QString& nome) const;
    // A built-in type name or a type of the module.
    bool conhece(const QString& nome) const;
    // Namespace and XML name the type will be registered under.
    const QString& ns(const QString& nome) const;
    const QString& nomeXml(const QString& nome) const;
    // Names of the items of an array type ("TokenNF", "string").
    QString itemDoArranjo(const QString& nome) const;

    // Registers arrays, enumerations and aliases, then each class followed by its renamings.
    void registrar() const;

private:
    struct Registro {
        const TypeInfo* tipo;
        QString ns;
        QString interno;
        QString externo;
    };
    QString nomeLivre(const QString& xml, int& numero) const;
    void guardar(const TypeInfo* tipo, const QString& ns, const QString& interno,
                 const QString& externo);
    const Registro& registro(const QString& nome) const;

    QString m_modulo;
    std::vector<Registro> m_registros;
    QHash<QString, int> m_porNome;
    QHash<QString, std::vector<const ClassInfo*>> m_membrosPorXml;
    std::vector<std::pair<const ClassInfo*, std::pair<QString, QString>>> m_renomeacoes;
};

// Records of a document-style data-contract interface: per operation the method record
// (return element "<operação>Result", optional and nillable), a record per parameter of a
// class, array, enumeration or text, and the record of the return element, in the namespace
// of the result type or, for an operation declared by name only, in `nsRetorno`.
void registrarRegistrosContrato(const QUuid& guid, const Catalogo& catalogo,
                                std::span<const OperacaoDef> operacoes, const QString& nsRetorno);

} // namespace Contratos
