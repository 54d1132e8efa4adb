/*
 * Builds the type descriptors and the small bracketed attribute texts that go with them. Each
 * class descriptor holds a raw pointer to its base, and inheritance checks, header status and the
 * full member list all follow that chain. The member pointers handed out refer to entries inside
 * the descriptors, so members have to be set before anyone keeps such pointers.
 */
#include "platform/soap/SoapTypes.h"

#include "platform/soap/Remotable.h"

namespace plat::soap {

bool isObjectKind(ValueKind kind) {
    switch (kind) {
    case ValueKind::DateTime:
    case ValueKind::Decimal:
    case ValueKind::Object:
    case ValueKind::XmlDocument:
        return true;
    default:
        return false;
    }
}

TypeInfo::TypeInfo(Kind kind, QString module, QString name)
    : m_kind(kind), m_module(std::move(module)), m_name(std::move(name)) {}

TypeInfo::~TypeInfo() = default;

EnumInfo::EnumInfo(QString module, QString name, QStringList members)
    : TypeInfo(Kind::Enumeration, std::move(module), std::move(name)),
      m_members(std::move(members)) {}

AliasInfo::AliasInfo(QString module, QString name, ValueKind base)
    : TypeInfo(Kind::Alias, std::move(module), std::move(name)), m_base(base) {}

ArrayInfo::ArrayInfo(QString module, QString name, ValueKind itemKind, const TypeInfo* itemType)
    : TypeInfo(Kind::Array, std::move(module), std::move(name)), m_itemKind(itemKind),
      m_itemType(itemType) {}

// The parent's header status is read once, here, so a class under a header class is a header even
// when `header` is false.
ClassInfo::ClassInfo(QString module, QString name, const ClassInfo* parent, bool header)
    : TypeInfo(Kind::Class, std::move(module), std::move(name)), m_parent(parent),
      m_header(header || (parent && parent->isHeader())) {}

// The walk starts at this class, so a class inherits from itself; a null ancestor gives false.
bool ClassInfo::inheritsFrom(const ClassInfo* ancestor) const {
    for (const ClassInfo* c = this; c; c = c->parent())
        if (c == ancestor)
            return true;
    return false;
}

// Replacing the vector invalidates pointers that allMembers() gave out earlier, for this class and
// for those derived from it.
void ClassInfo::setMembers(std::vector<MemberInfo> members) {
    m_members = std::move(members);
}

// Recursing into the parent first puts the root class's members in front: a base with A and B and
// a derived class with C give A, B, C.
std::vector<const MemberInfo*> ClassInfo::allMembers() const {
    std::vector<const MemberInfo*> all =
        m_parent ? m_parent->allMembers() : std::vector<const MemberInfo*>{};
    for (const MemberInfo& m : m_members)
        all.push_back(&m);
    return all;
}

std::unique_ptr<TRemotable> ClassInfo::create() const {
    if (m_header)
        return std::make_unique<TSOAPHeader>(*this);
    return std::make_unique<TRemotable>(*this);
}

QString attributeText(const QList<std::pair<QString, QString>>& keysAndValues) {
    QStringList parts;
    for (const auto& [key, value] : keysAndValues)
        parts << key + QStringLiteral("=\"") + value + QLatin1Char('"');
    return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
}

// Looking for Name in [ReturnName="X", Name="Y"], the first hit is preceded by "n" and rejected,
// the second by a space, so the result is Y.
QString attributeValue(const QString& attributes, const QString& key) {
    const QString start = key + QStringLiteral("=\"");
    qsizetype at = 0;
    while ((at = attributes.indexOf(start, at)) >= 0) {
        // A key starts the text's body or follows a separator, never inside another key.
        const bool atKeyStart = at > 0 && (attributes[at - 1] == QLatin1Char('[') ||
                                           attributes[at - 1] == QLatin1Char(' '));
        if (atKeyStart) {
            const qsizetype from = at + start.size();
            const qsizetype to = attributes.indexOf(QLatin1Char('"'), from);
            if (to >= 0)
                return attributes.mid(from, to - from);
        }
        at += start.size();
    }
    return {};
}

} // namespace plat::soap
