#pragma once
// Writes a data object as XML: the root element is the XML name of the object's class in its
// registered namespace; optional members appear only when specified, plain ones always.
#include "platform/soap/Remotable.h"
#include "platform/soap/RemotableTypeRegistry.h"

#include <QXmlStreamWriter>

namespace plat::soap {

class XmlSerializer {
public:
    explicit XmlSerializer(const RemotableTypeRegistry& registry = RemClassRegistry());

    void write(QXmlStreamWriter& writer, const TRemotable& object) const;
    QString toXml(const TRemotable& object) const;

private:
    void writeMembers(QXmlStreamWriter& w, const TRemotable& object) const;
    void writeMember(QXmlStreamWriter& w, const TRemotable& object, int index,
                     const QString& ns) const;
    void writeArray(QXmlStreamWriter& w, const TRemotable& object, int index,
                    const QString& ns) const;
    // XML name and namespace of a registered type; raises for one not registered.
    const TypeRecord& record(const TypeInfo* type) const;
    // Namespace of the elements of a member: the one of the class that declares it.
    QString memberNamespace(const TRemotable& object, const MemberInfo& member) const;

    const RemotableTypeRegistry& m_registry;
};

} // namespace plat::soap
