#pragma once
// Type descriptors of the SOAP runtime stand-in: what a remotable class, array, enumeration
// or alias looks like, so that one generic data object can serve every registered class.
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace plat::soap {

class TRemotable;

// Member and parameter flags, with the registry's values.
enum MemberFlag : int {
    IS_OPTN = 1,  // optional: written only when specified
    IS_UNBD = 2,  // unbounded
    IS_NLBL = 4,  // nillable
    IS_UNQL = 8,  // unqualified element
    IS_REF = 128, // held by reference (an XML document)
};

// What a member, a parameter or an array item holds.
enum class ValueKind {
    Text,
    WideText,
    Integer,
    SmallInt,
    Int64,
    Boolean,
    Double,
    Byte,
    Variant,
    Enumeration,
    DateTime,    // an owned TXSDateTime
    Decimal,     // an owned TXSDecimal
    Object,      // an owned data object
    Array,       // items of an ArrayInfo
    XmlDocument, // an owned TXMLData
};

// Values held by an owned object rather than in place.
bool isObjectKind(ValueKind kind);

class TypeInfo {
public:
    enum class Kind { Class, Array, Enumeration, Alias };
    TypeInfo(Kind kind, QString module, QString name);
    virtual ~TypeInfo();
    TypeInfo(const TypeInfo&) = delete;
    TypeInfo& operator=(const TypeInfo&) = delete;

    Kind kind() const { return m_kind; }
    // The unit that declares the type; names are unique only within one module.
    const QString& module() const { return m_module; }
    const QString& name() const { return m_name; }

private:
    Kind m_kind;
    QString m_module;
    QString m_name;
};

class EnumInfo : public TypeInfo {
public:
    EnumInfo(QString module, QString name, QStringList members);
    // Member names in ordinal order (ordinals count from 0).
    const QStringList& members() const { return m_members; }
    int ordinalOf(const QString& member) const { return m_members.indexOf(member); }

private:
    QStringList m_members;
};

// A named simple type standing for a built-in one (e.g. a wide text).
class AliasInfo : public TypeInfo {
public:
    AliasInfo(QString module, QString name, ValueKind base);
    ValueKind base() const { return m_base; }

private:
    ValueKind m_base;
};

class ArrayInfo : public TypeInfo {
public:
    // itemType is the item's class or enumeration; null for plain values.
    ArrayInfo(QString module, QString name, ValueKind itemKind, const TypeInfo* itemType);
    ValueKind itemKind() const { return m_itemKind; }
    const TypeInfo* itemType() const { return m_itemType; }
    bool holdsObjects() const { return m_itemKind == ValueKind::Object; }

private:
    ValueKind m_itemKind;
    const TypeInfo* m_itemType;
};

struct MemberInfo {
    QString name;
    ValueKind kind = ValueKind::Text;
    int flags = 0;
    // The class (Object), array (Array) or enumeration (Enumeration) of the member.
    const TypeInfo* type = nullptr;

    // An optional member keeps a "specified" flag and is written only when it is set;
    // a plain member is always written.
    bool optional() const { return (flags & IS_OPTN) != 0; }
};

class ClassInfo : public TypeInfo {
public:
    // A header class is a SOAP header (or derives from one).
    ClassInfo(QString module, QString name, const ClassInfo* parent, bool header);

    const ClassInfo* parent() const { return m_parent; }
    bool isHeader() const { return m_header; }
    bool inheritsFrom(const ClassInfo* ancestor) const;

    // Members this class declares itself, in declaration order.
    const std::vector<MemberInfo>& ownMembers() const { return m_members; }
    void setMembers(std::vector<MemberInfo> members);
    // Every member, the base class's first.
    std::vector<const MemberInfo*> allMembers() const;

    // A new object of this class with every member unset.
    std::unique_ptr<TRemotable> create() const;

private:
    const ClassInfo* m_parent;
    bool m_header;
    std::vector<MemberInfo> m_members;
};

// Record attribute texts: "[ReturnName=\"X\"]", "[Namespace=\"N\", ArrayItemName=\"I\"]".
QString attributeText(const QList<std::pair<QString, QString>>& keysAndValues);
// The value of one key of such a text; empty when the key is absent.
QString attributeValue(const QString& attributes, const QString& key);

} // namespace plat::soap
