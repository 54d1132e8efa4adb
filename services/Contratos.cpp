/*
 * Turns short text declarations of services into entries of two SOAP registries, InvRegistry and
 * RemClassRegistry. A module first defines its types through a Catalogo, which creates each
 * descriptor at once but only notes its namespace and XML names. registrarInterface then parses
 * the operations and checks their types against that catalogue, and registrarRegistrosContrato
 * adds the records that need the namespaces. Catalogo::registrar passes the noted names to the
 * type registry. A base, item or member type must be defined before something refers to it, or the
 * lookup raises.
 */
#include "services/Contratos.h"

#include "platform/app/Exceptions.h"

namespace Contratos {

using namespace plat::soap;

QString nsPadrao() {
    return QStringLiteral("http://tempuri.org/");
}

QString nsArrays() {
    return QStringLiteral("http://schemas.microsoft.com/2003/10/Serialization/Arrays");
}

QString nsMensagem() {
    return QStringLiteral("http://schemas.microsoft.com/Message");
}

QString nsRavex() {
    return QStringLiteral("http://www.ravex.com.br/SiviraFullWebService");
}

QString nsPamCard() {
    return QStringLiteral("http://webservice.pamcard.com.br/");
}

QString nsSafeTrace() {
    return QStringLiteral("http://safetrace.com.br/LeitorCarnesWS");
}

QString nsContrato(const QString& caminho) {
    return QStringLiteral("http://schemas.datacontract.org/2004/07/") + caminho;
}

// Gives one Parameter per name, in the order written: "Count, Options: integer; var OwnerData:
// variant" yields Count and Options as In integer, then OwnerData as InOut variant. Empty text
// yields an empty list.
QList<Parameter> parametros(const QString& texto) {
    QList<Parameter> lista;
    for (QString grupo : texto.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        grupo = grupo.trimmed();
        ParamDirection direcao = ParamDirection::In;
        // The space belongs to the prefix, so a name that merely begins with these letters stays
        // whole. Both prefixes are four characters long, hence mid(4).
        if (grupo.startsWith(QStringLiteral("var "))) {
            direcao = ParamDirection::InOut;
            grupo = grupo.mid(4);
        } else if (grupo.startsWith(QStringLiteral("out "))) {
            direcao = ParamDirection::Out;
            grupo = grupo.mid(4);
        }
        const qsizetype doisPontos = grupo.indexOf(QLatin1Char(':'));
        if (doisPontos < 0)
            throw plat::Exception(QStringLiteral("Parameter group without a type: ") + grupo);
        const QString tipo = grupo.mid(doisPontos + 1).trimmed();
        for (const QString& nome : grupo.left(doisPontos).split(QLatin1Char(',')))
            lista << Parameter{nome.trimmed(), tipo, direcao};
    }
    return lista;
}

std::vector<OperacaoDef> operacoesProvedor() {
    return {
        {"AS_ApplyUpdates",
         "ProviderName: widestring; Delta: variant; MaxErrors: integer; var OwnerData: variant; "
         "out ErrorCount: integer",
         "variant"},
        {"AS_GetRecords",
         "ProviderName: widestring; Count, Options: integer; CommandText: widestring; "
         "var Params, OwnerData: variant; out RecsOut: integer",
         "variant"},
        {"AS_DataRequest", "ProviderName, Data: widestring", "variant"},
        {"AS_GetProviderNames", "", "variant"},
        {"AS_GetParams", "ProviderName: widestring; var OwnerData: variant", "variant"},
        {"AS_RowRequest",
         "ProviderName, Row: widestring; RequestType: integer; var OwnerData: variant", "variant"},
        {"AS_Execute", "ProviderName, CommandText: widestring; var Params, OwnerData: variant", ""},
    };
}

// Checks every operation before touching a registry, so a bad identity or an unknown type raises
// with nothing of this interface registered. The types must be defined by now, though
// Catalogo::registrar need not have run.
QUuid registrarInterface(const InterfaceDef& def, std::span<const OperacaoDef> operacoes,
                         const Catalogo& catalogo) {
    InterfaceInfo info;
    info.name = QString::fromLatin1(def.nome);
    info.guid = QUuid::fromString(QLatin1String(def.guid));
    if (info.guid.isNull())
        throw plat::Exception(QStringLiteral("Bad interface identity: ") + info.name);
    info.module = QString::fromLatin1(def.modulo);
    info.ns = def.ns;
    info.encoding = def.codificacao;
    for (const OperacaoDef& op : operacoes) {
        const QString resultado = QString::fromLatin1(op.resultado);
        QList<Parameter> lista = parametros(QString::fromLatin1(op.parametros));
        QStringList tipos{resultado};
        for (const Parameter& p : lista)
            tipos << p.type;
        for (const QString& tipo : tipos)
            if (!tipo.isEmpty() && !catalogo.conhece(tipo))
                throw plat::Exception(QStringLiteral("%1.%2 uses unknown type %3")
                                          .arg(info.name, QString::fromLatin1(op.nome), tipo));
        info.operations << Operation{
            QString::fromLatin1(op.nome), std::move(lista), resultado, {}, {}};
    }
    // Copied first, because the move below leaves info without dependable contents.
    const QUuid guid = info.guid;
    InvRegistry().registerInterface(std::move(info));
    InvRegistry().registerDefaultSOAPAction(guid, def.acaoPadrao);
    if (def.estilo == SoapStyle::Document)
        InvRegistry().registerInvokeOptions(guid, SoapStyle::Document);
    return guid;
}

namespace {
// Built-in member and parameter types by the names the declarations use.
const QHash<QString, ValueKind>& tiposBasicos() {
    // Matching is case-sensitive. membros looks here before the module's types, so a module type
    // with one of these names could not be used for a member.
    static const QHash<QString, ValueKind> tipos{
        {QStringLiteral("string"), ValueKind::Text},
        {QStringLiteral("widestring"), ValueKind::WideText},
        {QStringLiteral("integer"), ValueKind::Integer},
        {QStringLiteral("smallint"), ValueKind::SmallInt},
        {QStringLiteral("int64"), ValueKind::Int64},
        {QStringLiteral("boolean"), ValueKind::Boolean},
        {QStringLiteral("double"), ValueKind::Double},
        {QStringLiteral("byte"), ValueKind::Byte},
        {QStringLiteral("variant"), ValueKind::Variant},
        {QStringLiteral("TXSDateTime"), ValueKind::DateTime},
        {QStringLiteral("TXSDecimal"), ValueKind::Decimal},
        {QStringLiteral("xml"), ValueKind::XmlDocument},
    };
    return tipos;
}

// Only Integer, Variant and Byte have their own item names. Every other kind, Int64 and Boolean
// included, falls to "string".
QString nomeDoItemSimples(ValueKind kind) {
    switch (kind) {
    case ValueKind::Integer:
        return QStringLiteral("int");
    case ValueKind::Variant:
        return QStringLiteral("anyType");
    case ValueKind::Byte:
        return QStringLiteral("base64Binary");
    default:
        return QStringLiteral("string");
    }
}
} // namespace

Catalogo::Catalogo(QString modulo) : m_modulo(std::move(modulo)) {}

// m_porNome holds a position, not a pointer, because m_registros moves its elements as it grows.
// Registro copies the strings before push_back can move anything, so arranjo may pass a reference
// into the vector itself.
void Catalogo::guardar(const TypeInfo* tipo, const QString& ns, const QString& interno,
                       const QString& externo) {
    m_porNome.insert(tipo->name(), int(m_registros.size()));
    m_registros.push_back(Registro{tipo, ns, interno, externo});
}

// Leaves numero one past the name returned, so successive calls never try a number twice. With
// Carga2 taken, calls starting at 1 give Carga, Carga3 and Carga4. The registry does not know a
// name handed out but not yet defined; numero alone keeps it apart.
QString Catalogo::nomeLivre(const QString& xml, int& numero) const {
    for (;; ++numero) {
        const QString nome = numero == 1 ? xml : xml + QString::number(numero);
        if (!RemClassRegistry().findType(m_modulo, nome)) {
            ++numero;
            return nome;
        }
    }
}

// With two namespaces and no name taken, Carga and Carga2 are the elements, Carga3 and Carga4 the
// members. Classes at the same position share a namespace, and all four resolve to the XML name
// Carga.
void Catalogo::classe(const QString& xml, const QStringList& namespaces,
                      const OpcoesClasse& opcoes) {
    // The base is found by XML name and its first namesake is taken.
    const ClassInfo* pai = opcoes.base.isEmpty() ? nullptr : classeMembro(opcoes.base);
    const qsizetype n = namespaces.size();
    int numero = 1;
    QStringList elementos;
    for (qsizetype k = 0; k < n; ++k)
        elementos << nomeLivre(xml, numero);
    // Element names are reserved before the member classes take the next numbers.
    std::vector<const ClassInfo*> membros;
    for (qsizetype k = 0; k < n; ++k) {
        ClassInfo* membro =
            RemClassRegistry().defineClass(m_modulo, nomeLivre(xml, numero), pai, opcoes.cabecalho);
        membros.push_back(membro);
        guardar(membro, namespaces[k], membro->name(), xml);
    }
    // Elements come second because each normally derives from its member class, which must exist
    // by then. registrar keeps this order too. With elementoNaBase the element derives from the
    // base instead, or from nothing when none is given.
    for (qsizetype k = 0; k < n; ++k) {
        ClassInfo* elemento = RemClassRegistry().defineClass(
            m_modulo, elementos[k], opcoes.elementoNaBase ? pai : membros[k]);
        guardar(elemento, namespaces[k], xml, {});
    }
    m_membrosPorXml.insert(xml, membros);
}

// Here base is a class name, so a numbered class such as Carga3 can be extended. It must name a
// class, since the cast does not check the kind. The class is stored as its own member class, so
// arranjo finds it with index 1.
void Catalogo::classeUnica(const QString& xml, const QString& ns, const QString& base,
                           bool cabecalho) {
    const auto* pai = base.isEmpty() ? nullptr : static_cast<const ClassInfo*>(tipo(base));
    ClassInfo* cls = RemClassRegistry().defineClass(m_modulo, xml, pai, cabecalho);
    guardar(cls, ns, xml, {});
    m_membrosPorXml.insert(xml, {cls});
}

void Catalogo::enumeracao(const QString& nome, const QString& ns, const QStringList& membros,
                          const QString& nomeXml) {
    guardar(RemClassRegistry().defineEnum(m_modulo, nome, membros), ns, nome, nomeXml);
}

// Looks for a class first, then for an enumeration, and takes the array's namespace from the item.
// For a Carga declared in two namespaces, indice 2 picks the second member class and its
// namespace; an enumeration ignores indice.
void Catalogo::arranjo(const QString& nome, const QString& item, int indice,
                       const QString& nomeXml) {
    if (m_membrosPorXml.contains(item)) {
        const ClassInfo* cls = classeMembro(item, indice);
        guardar(RemClassRegistry().defineArray(m_modulo, nome, ValueKind::Object, cls),
                registro(cls->name()).ns, nome, nomeXml);
        return;
    }
    const TypeInfo* en = tipo(item);
    if (en->kind() != TypeInfo::Kind::Enumeration)
        throw plat::Exception(QStringLiteral("Array %1 of %2: no such item type").arg(nome, item));
    guardar(RemClassRegistry().defineArray(m_modulo, nome, ValueKind::Enumeration, en),
            registro(item).ns, nome, nomeXml);
}

void Catalogo::arranjoSimples(const QString& nome, const QString& ns, ValueKind itemKind,
                              const QString& nomeXml) {
    guardar(RemClassRegistry().defineArray(m_modulo, nome, itemKind), ns, nome, nomeXml);
}

void Catalogo::alias(const QString& nome, const QString& ns, ValueKind base) {
    guardar(RemClassRegistry().defineAlias(m_modulo, nome, base), ns, nome, {});
}

// Takes the class name, not the XML name, so the caller picks the exact numbered class. Each
// member type must already be defined, so classes that refer to each other are all declared before
// their members are set.
void Catalogo::membros(const QString& classe, std::initializer_list<MembroDef> membros) {
    auto* cls = const_cast<ClassInfo*>(static_cast<const ClassInfo*>(tipo(classe)));
    std::vector<MemberInfo> lista;
    for (const MembroDef& m : membros) {
        const QString nomeTipo = QString::fromLatin1(m.tipo);
        MemberInfo info{QString::fromLatin1(m.nome), ValueKind::Text, m.flags, nullptr};
        if (tiposBasicos().contains(nomeTipo)) {
            info.kind = tiposBasicos().value(nomeTipo);
        } else {
            info.type = tipo(nomeTipo);
            switch (info.type->kind()) {
            case TypeInfo::Kind::Class:
                info.kind = ValueKind::Object;
                break;
            case TypeInfo::Kind::Array:
                info.kind = ValueKind::Array;
                break;
            case TypeInfo::Kind::Enumeration:
                info.kind = ValueKind::Enumeration;
                break;
            // An alias leaves no trace in the member, which takes the base kind and no type, as if
            // the built-in had been named.
            case TypeInfo::Kind::Alias:
                info.kind = static_cast<const AliasInfo*>(info.type)->base();
                info.type = nullptr;
                break;
            }
        }
        if (m.item)
            m_renomeacoes.push_back({cls,
                                     {info.name, attributeText({{QStringLiteral("ArrayItemName"),
                                                                 QString::fromLatin1(m.item)}})}});
        lista.push_back(std::move(info));
    }
    cls->setMembers(std::move(lista));
}

const ClassInfo* Catalogo::classeMembro(const QString& xml, int indice) const {
    const auto it = m_membrosPorXml.constFind(xml);
    if (it == m_membrosPorXml.constEnd() || indice < 1 || indice > int(it->size()))
        throw plat::Exception(
            QStringLiteral("%1 declares no class %2 (%3)").arg(m_modulo, xml).arg(indice));
    return (*it)[indice - 1];
}

// Asks the registry, so it can find a type this catalogue did not store. ns and nomeXml raise for
// such a type, because they go through registro.
const TypeInfo* Catalogo::tipo(const QString& nome) const {
    const TypeInfo* t = RemClassRegistry().findType(m_modulo, nome);
    if (!t)
        throw plat::Exception(QStringLiteral("%1 declares no type %2").arg(m_modulo, nome));
    return t;
}

bool Catalogo::conhece(const QString& nome) const {
    return tiposBasicos().contains(nome) || RemClassRegistry().findType(m_modulo, nome);
}

const Catalogo::Registro& Catalogo::registro(const QString& nome) const {
    const auto it = m_porNome.constFind(nome);
    if (it == m_porNome.constEnd())
        throw plat::Exception(QStringLiteral("%1 declares no type %2").arg(m_modulo, nome));
    return m_registros[*it];
}

const QString& Catalogo::ns(const QString& nome) const {
    return registro(nome).ns;
}

// A member class Carga3 has externo Carga and gives that; its element has no externo and gives
// interno, which is also Carga.
const QString& Catalogo::nomeXml(const QString& nome) const {
    const Registro& r = registro(nome);
    return r.externo.isEmpty() ? r.interno : r.externo;
}

// An item with a descriptor goes by its XML name, so an array of Carga3 has items called Carga. A
// plain array has no itemType and uses the name for its kind.
QString Catalogo::itemDoArranjo(const QString& nome) const {
    const TypeInfo* t = tipo(nome);
    if (t->kind() != TypeInfo::Kind::Array)
        throw plat::Exception(QStringLiteral("%1 is not an array type").arg(nome));
    const auto* arranjo = static_cast<const ArrayInfo*>(t);
    return arranjo->itemType() ? nomeXml(arranjo->itemType()->name())
                               : nomeDoItemSimples(arranjo->itemKind());
}

void Catalogo::registrar() const {
    for (const Registro& r : m_registros)
        if (r.tipo->kind() != TypeInfo::Kind::Class)
            RemClassRegistry().registerXSInfo(r.tipo, r.ns, r.interno, r.externo);
    for (const Registro& r : m_registros) {
        if (r.tipo->kind() != TypeInfo::Kind::Class)
            continue;
        const auto* cls = static_cast<const ClassInfo*>(r.tipo);
        RemClassRegistry().registerClass(cls, r.ns, r.interno, r.externo);
        // Owners are compared by pointer, so a renaming stays with the class it was set on and
        // does not reach namesakes or derived classes.
        for (const auto& [dono, renomeacao] : m_renomeacoes)
            if (dono == cls)
                RemClassRegistry().registerPropertyInfo(cls, renomeacao.first, renomeacao.second);
    }
}

void registrarRegistrosContrato(const QUuid& guid, const Catalogo& catalogo,
                                std::span<const OperacaoDef> operacoes, const QString& nsRetorno) {
    auto& reg = InvRegistry();
    const QString chaveNs = QStringLiteral("Namespace");
    for (const OperacaoDef& def : operacoes) {
        const QString op = QString::fromLatin1(def.nome);
        // This name ties two records together: the method record gives it as ReturnName and the
        // last record of the operation describes it, so both must use the same text.
        const QString retorno = op + QStringLiteral("Result");
        reg.registerMethodInfo(guid, op, {},
                               attributeText({{QStringLiteral("ReturnName"), retorno}}),
                               IS_OPTN | IS_NLBL);
        for (const Parameter& p : parametros(QString::fromLatin1(def.parametros))) {
            // A text, and this one boolean, are nillable elements with no namespace of their
            // own; other built-in values carry no record.
            if (p.type == QLatin1String("string") ||
                p.name == QLatin1String("naoRetornarCargasComplementares")) {
                reg.registerParamInfo(guid, op, p.name, {}, {}, IS_NLBL);
                continue;
            }
            if (tiposBasicos().contains(p.type))
                continue;
            const TypeInfo* t = catalogo.tipo(p.type);
            const QString ns = catalogo.ns(p.type);
            // The order of the tests matters: a byte array must be caught before the general array
            // branch, which would make it nillable and give it an item name. An alias matches no
            // branch and gets no record.
            if (t->kind() == TypeInfo::Kind::Class) {
                reg.registerParamInfo(guid, op, p.name, {}, attributeText({{chaveNs, ns}}),
                                      IS_NLBL);
            } else if (t->kind() == TypeInfo::Kind::Enumeration ||
                       (t->kind() == TypeInfo::Kind::Array &&
                        static_cast<const ArrayInfo*>(t)->itemKind() == ValueKind::Byte)) {
                // Enumerations and byte streams are never nil.
                reg.registerParamInfo(guid, op, p.name, {}, attributeText({{chaveNs, ns}}), 0);
            } else if (t->kind() == TypeInfo::Kind::Array) {
                reg.registerParamInfo(guid, op, p.name, {},
                                      attributeText({{chaveNs, ns},
                                                     {QStringLiteral("ArrayItemName"),
                                                      catalogo.itemDoArranjo(p.type)}}),
                                      IS_NLBL);
            }
        }
        // A named result must be a type stored in this catalogue, because ns raises for a built-in
        // such as "string".
        const QString resultado = QString::fromLatin1(def.resultado);
        reg.registerParamInfo(
            guid, op, retorno, {},
            attributeText({{chaveNs, resultado.isEmpty() ? nsRetorno : catalogo.ns(resultado)}}),
            0);
    }
}

} // namespace Contratos
