#pragma once
// The remotable-type registry: which class, array, enumeration or alias stands for which XML
// type in which namespace, and the members whose element names differ from the defaults.
// It also owns the type descriptors it describes.
#include "platform/soap/SoapTypes.h"

#include <QHash>
#include <QList>
#include <deque>
#include <memory>

namespace plat::soap {

// How an object referenced twice is written; the registry default is kept for every class.
enum class MultiRefOption { Default, InlineAlways };

struct TypeRecord {
    const TypeInfo* type = nullptr;
    QString ns;
    QString internalName;
    QString externalName;
    bool scalar = false;
    MultiRefOption multiRef = MultiRefOption::Default;

    // The name the type has in XML: the external name where one was given.
    const QString& xmlName() const { return externalName.isEmpty() ? internalName : externalName; }
};

// Attribute text of one member of a class, e.g. "[ArrayItemName=\"Table1\"]".
struct PropertyRecord {
    const ClassInfo* cls = nullptr;
    QString member;
    QString attributes;
};

class RemotableTypeRegistry {
public:
    RemotableTypeRegistry();
    ~RemotableTypeRegistry();
    RemotableTypeRegistry(const RemotableTypeRegistry&) = delete;
    RemotableTypeRegistry& operator=(const RemotableTypeRegistry&) = delete;

    // Descriptors, owned by the registry until clear().
    ClassInfo* defineClass(const QString& module, const QString& name, const ClassInfo* parent,
                           bool header = false);
    const EnumInfo* defineEnum(const QString& module, const QString& name, QStringList members);
    const ArrayInfo* defineArray(const QString& module, const QString& name, ValueKind itemKind,
                                 const TypeInfo* itemType = nullptr);
    const AliasInfo* defineAlias(const QString& module, const QString& name, ValueKind base);
    // A descriptor of `module` by its name there, registered or not; null when there is none.
    const TypeInfo* findType(const QString& module, const QString& name) const;

    // Registration records, in registration order. A type is registered once.
    void registerClass(const ClassInfo* cls, const QString& ns, const QString& internalName,
                       const QString& externalName = {});
    void registerXSInfo(const TypeInfo* type, const QString& ns, const QString& internalName,
                        const QString& externalName = {});
    void registerPropertyInfo(const ClassInfo* cls, const QString& member,
                              const QString& attributes);

    const TypeRecord* find(const TypeInfo* type) const;
    // Every record of an XML name in a namespace (namesakes of different modules included).
    QList<const TypeRecord*> findXml(const QString& xmlName, const QString& ns) const;
    const std::deque<TypeRecord>& records() const { return m_records; }
    const std::deque<PropertyRecord>& properties() const { return m_properties; }
    // Element name of the items of an array member, when one was registered for it (the
    // class or one of its bases).
    QString arrayItemName(const ClassInfo* cls, const QString& member) const;

    // Forgets every record and frees every descriptor.
    void clear();

private:
    template <class T> T* keep(std::unique_ptr<T> type);

    std::deque<std::unique_ptr<TypeInfo>> m_types;
    QHash<QString, const TypeInfo*> m_byModuleName;
    std::deque<TypeRecord> m_records;
    QHash<const TypeInfo*, const TypeRecord*> m_byType;
    std::deque<PropertyRecord> m_properties;
};

// The process-wide registry.
RemotableTypeRegistry& RemClassRegistry();

} // namespace plat::soap
