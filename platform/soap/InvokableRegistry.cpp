/*
 * Holds the declared service interfaces in one list and finds them by GUID or name with linear
 * searches. An interface has to be registered whole first. The later calls that set its action
 * rule, style, method and parameter records and header classes reach it by GUID through checked(),
 * which throws when nothing matches. The const lookups answer a miss with null instead.
 */
#include "platform/soap/InvokableRegistry.h"

#include "platform/app/Exceptions.h"

#include <algorithm>

namespace plat::soap {

// The first record of a name wins, because registerParamInfo appends without looking for an
// earlier one.
const ParamRecord* Operation::record(const QString& param) const {
    for (const ParamRecord& r : records)
        if (r.name == param)
            return &r;
    return nullptr;
}

const Operation* InterfaceInfo::operation(const QString& operationName) const {
    for (const Operation& op : operations)
        if (op.name == operationName)
            return &op;
    return nullptr;
}

// Replaces the placeholder in a copy, so the stored rule stays reusable: "urn:x#%operationName%"
// with "Save" gives "urn:x#Save". The name is not checked against the declared operations.
QString InterfaceInfo::soapAction(const QString& operationName) const {
    QString action = defaultAction;
    return action.replace(QStringLiteral("%operationName%"), operationName);
}

// Both keys must be new, and a null GUID counts as a key like any other. All checks come before
// the insertion, so a throw leaves the registry as it was.
void InvokableRegistry::registerInterface(InterfaceInfo declared) {
    if (find(declared.guid) || find(declared.name))
        throw Exception(QStringLiteral("Interface %1 is already registered").arg(declared.name));
    // Compares each pair once. Names must be unique because operations are looked up by name
    // alone, so a second one of the same name could not be reached.
    for (qsizetype i = 0; i < declared.operations.size(); ++i)
        for (qsizetype j = 0; j < i; ++j)
            if (declared.operations[i].name == declared.operations[j].name)
                throw Exception(QStringLiteral("Interface %1 declares %2 twice")
                                    .arg(declared.name, declared.operations[i].name));
    // Appending to a deque does not move its elements, so pointers from find() outlive later
    // registrations, until clear().
    m_interfaces.push_back(std::move(declared));
}

InterfaceInfo& InvokableRegistry::checked(const QUuid& guid) {
    for (InterfaceInfo& i : m_interfaces)
        if (i.guid == guid)
            return i;
    throw Exception(QStringLiteral("Interface %1 is not registered").arg(guid.toString()));
}

Operation& InvokableRegistry::checked(const QUuid& guid, const QString& operation) {
    InterfaceInfo& info = checked(guid);
    for (Operation& op : info.operations)
        if (op.name == operation)
            return op;
    throw Exception(QStringLiteral("Interface %1 has no operation %2").arg(info.name, operation));
}

void InvokableRegistry::registerDefaultSOAPAction(const QUuid& guid, const QString& rule) {
    checked(guid).defaultAction = rule;
}

void InvokableRegistry::registerInvokeOptions(const QUuid& guid, SoapStyle style) {
    checked(guid).style = style;
}

void InvokableRegistry::registerMethodInfo(const QUuid& guid, const QString& operation,
                                           const QString& externalName, const QString& attributes,
                                           int flags) {
    // Replaces an earlier method record whole.
    checked(guid, operation).method = MethodRecord{externalName, attributes, flags};
}

void InvokableRegistry::registerParamInfo(const QUuid& guid, const QString& operation,
                                          const QString& param, const QString& externalName,
                                          const QString& attributes, int flags) {
    Operation& op = checked(guid, operation);
    const bool isParam = std::any_of(op.params.begin(), op.params.end(),
                                     [&](const Parameter& p) { return p.name == param; });
    // The return name comes from the method record, so registerMethodInfo must run before the
    // return element is recorded. With ReturnName "Total" there, "Total" is accepted here although
    // it is no parameter.
    const bool isReturn = op.method && op.method->returnName() == param;
    if (!isParam && !isReturn)
        throw Exception(QStringLiteral("Operation %1 has no parameter %2").arg(operation, param));
    op.records << ParamRecord{param, externalName, attributes, flags};
}

void InvokableRegistry::registerHeaderClass(const QUuid& guid, const HeaderClass& header) {
    // The null test must come first, as isHeader() is called through the pointer.
    if (!header.cls || !header.cls->isHeader())
        throw Exception(QStringLiteral("%1 is not a header class").arg(header.name));
    checked(guid).headers << header;
}

const InterfaceInfo* InvokableRegistry::find(const QUuid& guid) const {
    for (const InterfaceInfo& i : m_interfaces)
        if (i.guid == guid)
            return &i;
    return nullptr;
}

const InterfaceInfo* InvokableRegistry::find(const QString& name) const {
    for (const InterfaceInfo& i : m_interfaces)
        if (i.name == name)
            return &i;
    return nullptr;
}

int InvokableRegistry::operationCount() const {
    int n = 0;
    for (const InterfaceInfo& i : m_interfaces)
        n += int(i.operations.size());
    return n;
}

// Built on the first call, so code that registers during static initialisation finds it ready.
InvokableRegistry& InvRegistry() {
    static InvokableRegistry registry;
    return registry;
}

} // namespace plat::soap
