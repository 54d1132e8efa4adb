#pragma once
// The remotable base: one data object whose members are described by its ClassInfo. Optional
// members carry a "specified" flag set by every write (the property's stored test); plain
// members are always stored. The object owns what its members hold.
#include "platform/soap/SoapTypes.h"
#include "platform/soap/XSBuiltIns.h"

#include <QVariant>
#include <QVariantList>
#include <memory>
#include <vector>

namespace plat::soap {

class TRemotable {
public:
    explicit TRemotable(const ClassInfo& cls);
    virtual ~TRemotable();
    TRemotable(const TRemotable&) = delete;
    TRemotable& operator=(const TRemotable&) = delete;

    const ClassInfo& classInfo() const { return *m_class; }
    // Members in the order allMembers() gives them.
    const std::vector<const MemberInfo*>& members() const { return m_members; }
    // Index of a member by name; raises for a name the class does not have.
    int memberIndex(const QString& member) const;

    // Stored test: true for a plain member, the specified flag for an optional one.
    bool isSpecified(const QString& member) const { return stored(memberIndex(member)); }
    bool stored(int index) const;

    // Text, number, boolean, byte, variant and enumeration members (an enumeration reads as
    // its ordinal and is written by ordinal or member name). Unset members read as zero or
    // empty.
    QVariant value(const QString& member) const { return valueAt(memberIndex(member)); }
    QVariant valueAt(int index) const;
    void setValue(const QString& member, const QVariant& value);

    TRemotable* object(const QString& member) const;
    void setObject(const QString& member, std::unique_ptr<TRemotable> object);
    TXSDateTime* dateTime(const QString& member) const;
    void setDateTime(const QString& member, std::unique_ptr<TXSDateTime> value);
    TXSDecimal* decimal(const QString& member) const;
    void setDecimal(const QString& member, std::unique_ptr<TXSDecimal> value);
    TXMLData* xml(const QString& member) const;
    void setXml(const QString& member, std::unique_ptr<TXMLData> value);

    // Arrays: of objects (the object owns every element) or of plain values.
    int length(const QString& member) const { return lengthAt(memberIndex(member)); }
    int lengthAt(int index) const;
    TRemotable* element(const QString& member, int i) const {
        return elementAt(memberIndex(member), i);
    }
    TRemotable* elementAt(int index, int i) const;
    void setElements(const QString& member, std::vector<std::unique_ptr<TRemotable>> elements);
    QVariantList values(const QString& member) const { return valuesAt(memberIndex(member)); }
    QVariantList valuesAt(int index) const;
    void setValues(const QString& member, QVariantList values);

    // Object held by member `index` (nested object, date-time, decimal or XML), for readers
    // that walk the members in order.
    TRemotable* objectAt(int index) const;
    TXSDateTime* dateTimeAt(int index) const;
    TXSDecimal* decimalAt(int index) const;
    TXMLData* xmlAt(int index) const;

    // Data objects alive in the process; lets callers prove nothing was left behind.
    static int instances();

private:
    struct Slot {
        QVariant value;
        std::unique_ptr<TRemotable> object;
        std::unique_ptr<TXSDateTime> dateTime;
        std::unique_ptr<TXSDecimal> decimal;
        std::unique_ptr<TXMLData> xml;
        std::vector<std::unique_ptr<TRemotable>> elements;
        QVariantList values;
        bool specified = false;
    };
    int checkedIndex(const QString& member, ValueKind expected) const;
    void markWritten(int index);
    void releaseMembers();

    const ClassInfo* m_class;
    std::vector<const MemberInfo*> m_members;
    std::vector<Slot> m_slots;
};

// Base of the classes that travel in the SOAP header.
class TSOAPHeader : public TRemotable {
public:
    using TRemotable::TRemotable;
    bool mustUnderstand() const { return m_mustUnderstand; }
    void setMustUnderstand(bool value) { m_mustUnderstand = value; }

private:
    bool m_mustUnderstand = false;
};

} // namespace plat::soap
