/*
 * Stores a data object's members in slots that run parallel to the class's member list, so one
 * index serves both. Setters take a name, resolve it to an index, check the member's kind, store
 * the value and mark the slot as written. Plain values sit in the slot's QVariant, while objects,
 * date-times, decimals, XML and arrays have fields of their own. Destruction releases the slots in
 * a fixed order, class by class.
 */
#include "platform/soap/Remotable.h"

#include "platform/app/Exceptions.h"

#include <atomic>
#include <limits>

namespace plat::soap {

namespace {
// Atomic, so objects may be created and destroyed on several threads without losing a count.
std::atomic<int> g_instances{0};

// Gives the same QVariant type that converted() stores later, so a reader sees an int for a Byte
// member whether or not it was written. Kinds not listed, Variant among them, start as an invalid
// QVariant.
QVariant unsetValue(ValueKind kind) {
    switch (kind) {
    case ValueKind::Text:
    case ValueKind::WideText:
        return QString();
    case ValueKind::Integer:
    case ValueKind::SmallInt:
    case ValueKind::Byte:
    case ValueKind::Enumeration:
        return 0;
    case ValueKind::Int64:
        return qlonglong(0);
    case ValueKind::Boolean:
        return false;
    case ValueKind::Double:
        return 0.0;
    default:
        return {};
    }
}

// Tells whether a member lives in Slot::value; objects and arrays use the slot's other fields.
bool holdsInPlace(ValueKind kind) {
    return !isObjectKind(kind) && kind != ValueKind::Array;
}

[[noreturn]] void wrongKind(const ClassInfo& cls, const MemberInfo& member) {
    throw Exception(QStringLiteral("Member %1.%2 does not hold this kind of value")
                        .arg(cls.name(), member.name));
}

[[noreturn]] void badValue(const ClassInfo& cls, const MemberInfo& member, const QVariant& v) {
    throw Exception(QStringLiteral("Value \"%3\" does not fit member %1.%2")
                        .arg(cls.name(), member.name, v.toString()));
}

// Accepts lo and hi themselves. Text that is no number fails through ok, and a number outside the
// range fails the comparison: 300 for a Byte (0 to 255) throws.
qlonglong integerIn(const ClassInfo& cls, const MemberInfo& m, const QVariant& v, qlonglong lo,
                    qlonglong hi) {
    bool ok = false;
    const qlonglong n = v.toLongLong(&ok);
    if (!ok || n < lo || n > hi)
        badValue(cls, m, v);
    return n;
}

// The value as the member stores it; raises when it cannot hold it.
QVariant converted(const ClassInfo& cls, const MemberInfo& m, const QVariant& v) {
    switch (m.kind) {
    case ValueKind::Text:
    case ValueKind::WideText:
        return v.toString();
    case ValueKind::Integer:
        return int(
            integerIn(cls, m, v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    case ValueKind::SmallInt:
        // The range is that of a short, but the value is kept as an int, like the other small
        // integer kinds.
        return int(integerIn(cls, m, v, std::numeric_limits<short>::min(),
                             std::numeric_limits<short>::max()));
    case ValueKind::Byte:
        return int(integerIn(cls, m, v, 0, 255));
    case ValueKind::Int64:
        // The range excludes nothing here, so just a failed conversion throws.
        return integerIn(cls, m, v, std::numeric_limits<qlonglong>::min(),
                         std::numeric_limits<qlonglong>::max());
    case ValueKind::Boolean:
        // Tests whether the type can convert, not the content. For text, Qt's toBool() then gives
        // false for an empty string, "0" and "false", and true for other text.
        if (!v.canConvert<bool>())
            badValue(cls, m, v);
        return v.toBool();
    case ValueKind::Double: {
        bool ok = false;
        const double d = v.toDouble(&ok);
        if (!ok)
            badValue(cls, m, v);
        return d;
    }
    case ValueKind::Enumeration: {
        const auto* en = static_cast<const EnumInfo*>(m.type);
        // Text is taken as a member name, so "1" is looked up as a name and not read as an
        // ordinal.
        if (v.typeId() == QMetaType::QString) {
            const int ordinal = en->ordinalOf(v.toString());
            if (ordinal < 0)
                badValue(cls, m, v);
            return ordinal;
        }
        // With three members the ordinals 0 to 2 pass; an enumeration without members accepts
        // none, as the upper bound is -1.
        return int(integerIn(cls, m, v, 0, en->members().size() - 1));
    }
    case ValueKind::Variant:
        return v;
    // Objects and arrays end here, since they are written through their own setters.
    default:
        wrongKind(cls, m);
    }
}
} // namespace

// The member list must be initialised before the slots, which take their number from it; the
// declaration order in the class ensures that. The ClassInfo is kept by pointer and must outlive
// the object, as the destructor still reads it.
TRemotable::TRemotable(const ClassInfo& cls)
    : m_class(&cls), m_members(cls.allMembers()), m_slots(m_members.size()) {
    for (std::size_t i = 0; i < m_members.size(); ++i)
        m_slots[i].value = unsetValue(m_members[i]->kind);
    // Counted last: if anything above throws, the destructor does not run and the count stays
    // right.
    ++g_instances;
}

TRemotable::~TRemotable() {
    // Done explicitly because destroying the slot vector would not follow the order
    // releaseMembers() keeps.
    releaseMembers();
    --g_instances;
}

int TRemotable::instances() {
    return g_instances;
}

// Each class, from the object's own up to the root, frees what its members hold: first the
// elements of its arrays of objects, then its single objects, each in declaration order.
void TRemotable::releaseMembers() {
    for (const ClassInfo* c = m_class; c; c = c->parent()) {
        // Inherited members come first in the list, so a class's own start after its parent's
        // total. With 3 inherited and 2 own members, slots 3 and 4 are freed first, then the
        // parent's 0 to 2.
        const std::size_t first = c->parent() ? c->parent()->allMembers().size() : 0;
        const std::size_t end = first + c->ownMembers().size();
        for (std::size_t i = first; i < end; ++i) {
            if (m_members[i]->kind != ValueKind::Array)
                continue;
            auto& elements = m_slots[i].elements;
            for (auto& slot : elements) {
                // Moving the pointer out leaves the slot null before the element's destructor
                // runs.
                std::unique_ptr<TRemotable> element = std::move(slot);
                element.reset();
            }
            elements.clear();
        }
        // Needs no test of the kind, since resetting a null pointer does nothing.
        for (std::size_t i = first; i < end; ++i) {
            Slot& s = m_slots[i];
            std::unique_ptr<TRemotable> object = std::move(s.object);
            object.reset();
            std::unique_ptr<TXSDateTime> dateTime = std::move(s.dateTime);
            dateTime.reset();
            std::unique_ptr<TXSDecimal> decimal = std::move(s.decimal);
            decimal.reset();
            std::unique_ptr<TXMLData> xml = std::move(s.xml);
            xml.reset();
        }
    }
}

// The match is exact and case-sensitive. The index found is the one the ...At methods take.
int TRemotable::memberIndex(const QString& member) const {
    for (std::size_t i = 0; i < m_members.size(); ++i)
        if (m_members[i]->name == member)
            return int(i);
    throw Exception(QStringLiteral("Class %1 has no member %2").arg(m_class->name(), member));
}

int TRemotable::checkedIndex(const QString& member, ValueKind expected) const {
    const int i = memberIndex(member);
    if (m_members[i]->kind != expected)
        wrongKind(*m_class, *m_members[i]);
    return i;
}

// The flag is not reset by later writes, so storing null or zero still counts as specified.
void TRemotable::markWritten(int index) {
    m_slots[index].specified = true;
}

// An index out of range raises std::out_of_range from at(), unless the member is plain and in
// range, which is enough for true.
bool TRemotable::stored(int index) const {
    return !m_members.at(index)->optional() || m_slots.at(index).specified;
}

QVariant TRemotable::valueAt(int index) const {
    // The checked at() here also covers the unchecked slot access below, as both vectors have the
    // same size.
    if (!holdsInPlace(m_members.at(index)->kind))
        wrongKind(*m_class, *m_members[index]);
    return m_slots[index].value;
}

void TRemotable::setValue(const QString& member, const QVariant& value) {
    const int i = memberIndex(member);
    // Conversion throws before the assignment, so a refused value leaves both the old value and
    // the flag untouched.
    m_slots[i].value = converted(*m_class, *m_members[i], value);
    markWritten(i);
}

TRemotable* TRemotable::object(const QString& member) const {
    return m_slots[checkedIndex(member, ValueKind::Object)].object.get();
}

// Takes ownership even on failure: a refused object is destroyed with the argument. A null object
// empties the member and still marks it written.
void TRemotable::setObject(const QString& member, std::unique_ptr<TRemotable> object) {
    const int i = checkedIndex(member, ValueKind::Object);
    const auto* cls = static_cast<const ClassInfo*>(m_members[i]->type);
    // A member described without a class accepts an object of any class.
    if (object && cls && !object->classInfo().inheritsFrom(cls))
        wrongKind(*m_class, *m_members[i]);
    m_slots[i].object = std::move(object);
    markWritten(i);
}

TXSDateTime* TRemotable::dateTime(const QString& member) const {
    return m_slots[checkedIndex(member, ValueKind::DateTime)].dateTime.get();
}

// Frees the previous value, so a pointer obtained earlier from dateTime() is no longer valid. The
// decimal and XML setters work alike.
void TRemotable::setDateTime(const QString& member, std::unique_ptr<TXSDateTime> value) {
    const int i = checkedIndex(member, ValueKind::DateTime);
    m_slots[i].dateTime = std::move(value);
    markWritten(i);
}

TXSDecimal* TRemotable::decimal(const QString& member) const {
    return m_slots[checkedIndex(member, ValueKind::Decimal)].decimal.get();
}

void TRemotable::setDecimal(const QString& member, std::unique_ptr<TXSDecimal> value) {
    const int i = checkedIndex(member, ValueKind::Decimal);
    m_slots[i].decimal = std::move(value);
    markWritten(i);
}

TXMLData* TRemotable::xml(const QString& member) const {
    return m_slots[checkedIndex(member, ValueKind::XmlDocument)].xml.get();
}

void TRemotable::setXml(const QString& member, std::unique_ptr<TXMLData> value) {
    const int i = checkedIndex(member, ValueKind::XmlDocument);
    m_slots[i].xml = std::move(value);
    markWritten(i);
}

// An array fills one of two lists, chosen by its item type; an array not yet written has length 0.
int TRemotable::lengthAt(int index) const {
    const MemberInfo* m = m_members.at(index);
    if (m->kind != ValueKind::Array)
        wrongKind(*m_class, *m);
    const auto* array = static_cast<const ArrayInfo*>(m->type);
    return int(array->holdsObjects() ? m_slots[index].elements.size()
                                     : m_slots[index].values.size());
}

TRemotable* TRemotable::elementAt(int index, int i) const {
    const MemberInfo* m = m_members.at(index);
    if (m->kind != ValueKind::Array || !static_cast<const ArrayInfo*>(m->type)->holdsObjects())
        wrongKind(*m_class, *m);
    // Throws std::out_of_range for a bad i, and may return null, since setElements() accepts null
    // elements.
    return m_slots[index].elements.at(i).get();
}

void TRemotable::setElements(const QString& member,
                             std::vector<std::unique_ptr<TRemotable>> elements) {
    const int i = checkedIndex(member, ValueKind::Array);
    const auto* array = static_cast<const ArrayInfo*>(m_members[i]->type);
    if (!array->holdsObjects())
        wrongKind(*m_class, *m_members[i]);
    const auto* itemClass = static_cast<const ClassInfo*>(array->itemType());
    // Every element is checked before the slot changes, so one of a wrong class leaves the old
    // array in place.
    for (const auto& e : elements)
        if (e && !e->classInfo().inheritsFrom(itemClass))
            wrongKind(*m_class, *m_members[i]);
    // The previous elements go with the array they were in.
    std::vector<std::unique_ptr<TRemotable>> previous = std::move(m_slots[i].elements);
    m_slots[i].elements = std::move(elements);
    // Runs after the new array is in its slot, so the old elements' destructors do not run while
    // the member is half replaced.
    previous.clear();
    markWritten(i);
}

// Returns a copy; changing it does not change the member.
QVariantList TRemotable::valuesAt(int index) const {
    const MemberInfo* m = m_members.at(index);
    if (m->kind != ValueKind::Array || static_cast<const ArrayInfo*>(m->type)->holdsObjects())
        wrongKind(*m_class, *m);
    return m_slots[index].values;
}

void TRemotable::setValues(const QString& member, QVariantList values) {
    const int i = checkedIndex(member, ValueKind::Array);
    if (static_cast<const ArrayInfo*>(m_members[i]->type)->holdsObjects())
        wrongKind(*m_class, *m_members[i]);
    // The values are stored as given, without the conversion setValue() applies.
    m_slots[i].values = std::move(values);
    markWritten(i);
}

// Unlike object(), this does not check the kind: a member of another kind gives null, so a reader
// can probe by index. The three methods below behave alike.
TRemotable* TRemotable::objectAt(int index) const {
    return m_slots.at(index).object.get();
}

TXSDateTime* TRemotable::dateTimeAt(int index) const {
    return m_slots.at(index).dateTime.get();
}

TXSDecimal* TRemotable::decimalAt(int index) const {
    return m_slots.at(index).decimal.get();
}

TXMLData* TRemotable::xmlAt(int index) const {
    return m_slots.at(index).xml.get();
}

} // namespace plat::soap
