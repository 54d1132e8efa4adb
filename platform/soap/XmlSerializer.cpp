/*
 * Walks the members of a data object and streams them as elements. The root element takes its name
 * from the registry; below it, one method selects the stored members and their namespace, another
 * picks the written form by kind, and nested objects and array elements lead back to the first.
 * Names and namespaces are looked up while writing, so a type found to be unregistered raises when
 * part of the output may already be written.
 */
#include "platform/soap/XmlSerializer.h"

#include "platform/app/Exceptions.h"

#include <QLocale>
#include <QXmlStreamReader>

namespace plat::soap {

namespace {

// `type` is read only for enumerations, where the value is an ordinal into the member names: 0
// gives the first name, and an ordinal out of range gives empty text.
QString plainText(ValueKind kind, const QVariant& v, const TypeInfo* type) {
    switch (kind) {
    case ValueKind::Boolean:
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case ValueKind::Double:
        // Uses the fewest digits that read back as the same double, so 0.1 is written as 0.1.
        return QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
    case ValueKind::Enumeration:
        return static_cast<const EnumInfo*>(type)->members().value(v.toInt());
    default:
        return v.toString();
    }
}

QString plainItemName(ValueKind kind) {
    switch (kind) {
    case ValueKind::Integer:
    case ValueKind::SmallInt:
        return QStringLiteral("int");
    case ValueKind::Int64:
        return QStringLiteral("long");
    case ValueKind::Boolean:
        return QStringLiteral("boolean");
    case ValueKind::Double:
        return QStringLiteral("double");
    case ValueKind::Variant:
        return QStringLiteral("anyType");
    default:
        return QStringLiteral("string");
    }
}

void writeNil(QXmlStreamWriter& w, const QString& ns, const QString& name) {
    w.writeStartElement(ns, name);
    w.writeAttribute(QStringLiteral("http://www.w3.org/2001/XMLSchema-instance"),
                     QStringLiteral("nil"), QStringLiteral("true"));
    w.writeEndElement();
}

// Copies token by token into the element the caller has open. Document start, end and DTD tokens
// are dropped because they cannot occur inside an element. A malformed fragment raises only after
// its readable part has been written, so the output is then incomplete.
void copyXml(QXmlStreamWriter& w, const QString& xml) {
    QXmlStreamReader r(xml);
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartDocument() || r.isEndDocument() || r.isDTD())
            continue;
        // After an error the current token is invalid and cannot be copied; atEnd() is then true
        // and the loop stops.
        if (!r.hasError())
            w.writeCurrentToken(r);
    }
    if (r.hasError())
        throw Exception(QStringLiteral("XML member is not well formed: %1").arg(r.errorString()));
}
} // namespace

XmlSerializer::XmlSerializer(const RemotableTypeRegistry& registry) : m_registry(registry) {}

const TypeRecord& XmlSerializer::record(const TypeInfo* type) const {
    const TypeRecord* r = m_registry.find(type);
    if (!r)
        throw Exception(
            QStringLiteral("Type %1 of %2 is not registered").arg(type->name(), type->module()));
    return *r;
}

// Members are matched by address, not by name, so a name declared in both a base and a derived
// class still finds the right namespace. `member` must therefore be the descriptor's own entry; a
// copy would fall through to the namespace of the object's class.
QString XmlSerializer::memberNamespace(const TRemotable& object, const MemberInfo& member) const {
    for (const ClassInfo* c = &object.classInfo(); c; c = c->parent())
        for (const MemberInfo& own : c->ownMembers())
            if (&own == &member)
                return record(c).ns;
    return record(&object.classInfo()).ns;
}

QString XmlSerializer::toXml(const TRemotable& object) const {
    QString text;
    QXmlStreamWriter w(&text);
    write(w, object);
    return text;
}

void XmlSerializer::write(QXmlStreamWriter& w, const TRemotable& object) const {
    const TypeRecord& r = record(&object.classInfo());
    w.writeStartElement(r.ns, r.xmlName());
    writeMembers(w, object);
    w.writeEndElement();
}

void XmlSerializer::writeMembers(QXmlStreamWriter& w, const TRemotable& object) const {
    const auto& members = object.members();
    for (int i = 0; i < int(members.size()); ++i) {
        if (!object.stored(i))
            continue;
        const MemberInfo& m = *members[i];
        // An empty namespace leaves the element unqualified; the items of an array member are
        // written with the same choice.
        const QString ns = (m.flags & IS_UNQL) ? QString() : memberNamespace(object, m);
        writeMember(w, object, i, ns);
    }
}

void XmlSerializer::writeMember(QXmlStreamWriter& w, const TRemotable& object, int index,
                                const QString& ns) const {
    const MemberInfo& m = *object.members()[index];
    // Plain values and arrays count as present even when empty. A kind held by an object is
    // present when one of the accessors returns a pointer; otherwise it becomes a nil element if
    // nillable and is left out if not.
    const bool present = !isObjectKind(m.kind) || object.objectAt(index) ||
                         object.dateTimeAt(index) || object.decimalAt(index) || object.xmlAt(index);
    if (!present) {
        if (m.flags & IS_NLBL)
            writeNil(w, ns, m.name);
        return;
    }
    switch (m.kind) {
    case ValueKind::Array:
        writeArray(w, object, index, ns);
        return;
    case ValueKind::Object:
        // A nested object is named after the member, not after its class, while its own members
        // get their namespaces from the class that declares them.
        w.writeStartElement(ns, m.name);
        writeMembers(w, *object.objectAt(index));
        w.writeEndElement();
        return;
    case ValueKind::DateTime:
        w.writeTextElement(ns, m.name, object.dateTimeAt(index)->nativeToXS());
        return;
    case ValueKind::Decimal:
        w.writeTextElement(ns, m.name, object.decimalAt(index)->decimalString());
        return;
    case ValueKind::XmlDocument:
        w.writeStartElement(ns, m.name);
        copyXml(w, object.xmlAt(index)->xml());
        w.writeEndElement();
        return;
    default:
        w.writeTextElement(ns, m.name, plainText(m.kind, object.valueAt(index), m.type));
    }
}

void XmlSerializer::writeArray(QXmlStreamWriter& w, const TRemotable& object, int index,
                               const QString& ns) const {
    const MemberInfo& m = *object.members()[index];
    const auto* array = static_cast<const ArrayInfo*>(m.type);
    w.writeStartElement(ns, m.name);
    if (array->itemKind() == ValueKind::Byte) {
        // A byte stream travels as one base64 text.
        QByteArray bytes;
        // Each value is cut to one byte, so 255 and -1 both give 0xFF.
        for (const QVariant& v : object.valuesAt(index))
            bytes.append(char(v.toInt()));
        w.writeCharacters(QString::fromLatin1(bytes.toBase64()));
        w.writeEndElement();
        return;
    }
    // The item name is settled in order: the one registered for the member, then the XML name of
    // the item type, then the name of the plain kind, such as "int" for an Integer.
    QString item = m_registry.arrayItemName(&object.classInfo(), m.name);
    if (item.isEmpty())
        item = array->itemType() ? record(array->itemType()).xmlName()
                                 : plainItemName(array->itemKind());
    if (array->holdsObjects()) {
        for (int i = 0; i < object.lengthAt(index); ++i) {
            const TRemotable* element = object.elementAt(index, i);
            if (!element) {
                // A null element still writes an item, so the ones after it keep their positions.
                writeNil(w, ns, item);
                continue;
            }
            w.writeStartElement(ns, item);
            writeMembers(w, *element);
            w.writeEndElement();
        }
    } else {
        for (const QVariant& v : object.valuesAt(index))
            w.writeTextElement(ns, item, plainText(array->itemKind(), v, array->itemType()));
    }
    w.writeEndElement();
}

} // namespace plat::soap
