/*
 * Owns the type descriptions and the records that tie them to XML names. A type is first defined,
 * which stores it under its module and name, and can then be registered with a namespace and its
 * internal and external names. Property attributes are kept in a separate list and searched when
 * an array's item name is needed. The lookup tables hold plain pointers into the owning
 * containers, so those pointers last until clear().
 */
#include "platform/soap/RemotableTypeRegistry.h"

#include "platform/app/Exceptions.h"

namespace plat::soap {

namespace {
// The line break keeps the two parts apart: without it, module "ab" with type "c" and module "a"
// with type "bc" would share the key "abc".
QString moduleKey(const QString& module, const QString& name) {
    return module + QLatin1Char('\n') + name;
}
} // namespace

RemotableTypeRegistry::RemotableTypeRegistry() = default;
RemotableTypeRegistry::~RemotableTypeRegistry() = default;

// Shared end of the define methods. The same name may occur in two modules but not twice in one; a
// refused type is freed by its unique_ptr, and the first one stays.
template <class T> T* RemotableTypeRegistry::keep(std::unique_ptr<T> type) {
    const QString key = moduleKey(type->module(), type->name());
    if (m_byModuleName.contains(key))
        throw Exception(
            QStringLiteral("Type %1 is declared twice in %2").arg(type->name(), type->module()));
    // Taken before the move below, which leaves type null.
    T* kept = type.get();
    m_byModuleName.insert(key, kept);
    m_types.push_back(std::move(type));
    return kept;
}

// The one define method that returns a type the caller can still modify.
ClassInfo* RemotableTypeRegistry::defineClass(const QString& module, const QString& name,
                                              const ClassInfo* parent, bool header) {
    return keep(std::make_unique<ClassInfo>(module, name, parent, header));
}

const EnumInfo* RemotableTypeRegistry::defineEnum(const QString& module, const QString& name,
                                                  QStringList members) {
    return keep(std::make_unique<EnumInfo>(module, name, std::move(members)));
}

const ArrayInfo* RemotableTypeRegistry::defineArray(const QString& module, const QString& name,
                                                    ValueKind itemKind, const TypeInfo* itemType) {
    return keep(std::make_unique<ArrayInfo>(module, name, itemKind, itemType));
}

const AliasInfo* RemotableTypeRegistry::defineAlias(const QString& module, const QString& name,
                                                    ValueKind base) {
    return keep(std::make_unique<AliasInfo>(module, name, base));
}

const TypeInfo* RemotableTypeRegistry::findType(const QString& module, const QString& name) const {
    // Gives null for an unknown pair.
    return m_byModuleName.value(moduleKey(module, name));
}

void RemotableTypeRegistry::registerClass(const ClassInfo* cls, const QString& ns,
                                          const QString& internalName,
                                          const QString& externalName) {
    registerXSInfo(cls, ns, internalName, externalName);
}

// A type can have one record, but nothing stops two types from sharing an XML name and namespace,
// which is why findXml() returns a list.
void RemotableTypeRegistry::registerXSInfo(const TypeInfo* type, const QString& ns,
                                           const QString& internalName,
                                           const QString& externalName) {
    if (m_byType.contains(type))
        throw Exception(QStringLiteral("Type %1 of %2 is already registered")
                            .arg(type->name(), type->module()));
    m_records.push_back(TypeRecord{type, ns, internalName, externalName});
    // Stores the record's address, so m_records must be a container that does not move its
    // elements as it grows.
    m_byType.insert(type, &m_records.back());
}

// Appends without a check for duplicates; arrayItemName() reads the records in this order.
void RemotableTypeRegistry::registerPropertyInfo(const ClassInfo* cls, const QString& member,
                                                 const QString& attributes) {
    m_properties.push_back(PropertyRecord{cls, member, attributes});
}

const TypeRecord* RemotableTypeRegistry::find(const TypeInfo* type) const {
    return m_byType.value(type);
}

QList<const TypeRecord*> RemotableTypeRegistry::findXml(const QString& xmlName,
                                                        const QString& ns) const {
    QList<const TypeRecord*> found;
    for (const TypeRecord& r : m_records)
        if (r.xmlName() == xmlName && r.ns == ns)
            found << &r;
    return found;
}

// Records made for an ancestor apply to its descendants too, and the first with an item name wins.
// If the base registers "item" before the derived class registers "line" for the same member, the
// derived class gets "item".
QString RemotableTypeRegistry::arrayItemName(const ClassInfo* cls, const QString& member) const {
    for (const PropertyRecord& p : m_properties)
        if (p.member == member && cls->inheritsFrom(p.cls)) {
            const QString item = attributeValue(p.attributes, QStringLiteral("ArrayItemName"));
            // A record without an item name does not end the search.
            if (!item.isEmpty())
                return item;
        }
    return {};
}

// Drops the pointers before what they point to: m_byType refers to the records, and the records
// refer to the types. Types defined here must no longer be in use, for instance by a living
// TRemotable.
void RemotableTypeRegistry::clear() {
    m_properties.clear();
    m_byType.clear();
    m_records.clear();
    m_byModuleName.clear();
    m_types.clear();
}

RemotableTypeRegistry& RemClassRegistry() {
    static RemotableTypeRegistry registry;
    return registry;
}

} // namespace plat::soap
