#pragma once
// The invokable-interface registry: each service interface by name and GUID, with its
// namespace, encoding, SOAP action rule, message style, operations in declaration order, the
// records of its methods and parameters, and its header classes.
#include "platform/soap/SoapTypes.h"

#include <QList>
#include <QUuid>
#include <deque>
#include <optional>

namespace plat::soap {

// rpc/encoded is the registry default; document/literal is registered per interface.
enum class SoapStyle { Rpc, Document };
enum class ParamDirection { In, Out, InOut };

struct Parameter {
    QString name;
    QString type; // "string", "integer", "TXSDateTime", a registered type's name, ...
    ParamDirection direction = ParamDirection::In;
};

// External name, attribute text ("[ReturnName=\"X\"]") and flags of a method.
struct MethodRecord {
    QString externalName;
    QString attributes;
    int flags = 0;
    QString returnName() const { return attributeValue(attributes, QStringLiteral("ReturnName")); }
};

// Record of one parameter or of the return element.
struct ParamRecord {
    QString name;
    QString externalName;
    QString attributes;
    int flags = 0;
    QString ns() const { return attributeValue(attributes, QStringLiteral("Namespace")); }
    QString arrayItemName() const {
        return attributeValue(attributes, QStringLiteral("ArrayItemName"));
    }
};

struct Operation {
    QString name;
    QList<Parameter> params;
    QString result; // empty: the operation returns nothing
    std::optional<MethodRecord> method;
    QList<ParamRecord> records; // in registration order
    const ParamRecord* record(const QString& name) const;
};

struct HeaderClass {
    const ClassInfo* cls = nullptr;
    QString name;
    QString ns;
    QString methods; // empty: every operation
    bool required = false;
};

struct InterfaceInfo {
    QString name;
    QUuid guid;
    QString module;
    QString ns;
    QString externalName;
    QString documentation;
    QString encoding;
    QString defaultAction; // "%operationName%" stands for the operation's name
    SoapStyle style = SoapStyle::Rpc;
    QList<Operation> operations; // in declaration order
    QList<HeaderClass> headers;

    const Operation* operation(const QString& name) const;
    // The SOAP action of an operation, from the default action rule.
    QString soapAction(const QString& operation) const;
};

class InvokableRegistry {
public:
    // The interface as declared: identity, module, namespace, encoding and operations.
    void registerInterface(InterfaceInfo declared);
    void registerDefaultSOAPAction(const QUuid& guid, const QString& rule);
    void registerInvokeOptions(const QUuid& guid, SoapStyle style);
    void registerMethodInfo(const QUuid& guid, const QString& operation,
                            const QString& externalName, const QString& attributes, int flags);
    // A record of a parameter, or of the return element when `param` is not a parameter.
    void registerParamInfo(const QUuid& guid, const QString& operation, const QString& param,
                           const QString& externalName, const QString& attributes, int flags);
    void registerHeaderClass(const QUuid& guid, const HeaderClass& header);

    const InterfaceInfo* find(const QUuid& guid) const;
    const InterfaceInfo* find(const QString& name) const;
    const std::deque<InterfaceInfo>& interfaces() const { return m_interfaces; }
    int operationCount() const;

    void clear() { m_interfaces.clear(); }

private:
    InterfaceInfo& checked(const QUuid& guid);
    Operation& checked(const QUuid& guid, const QString& operation);

    std::deque<InterfaceInfo> m_interfaces;
};

// The process-wide registry.
InvokableRegistry& InvRegistry();

} // namespace plat::soap
