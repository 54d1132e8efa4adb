#pragma once
// The runtime's XML wrappers for values that travel as objects: date-time, decimal and an
// XML document. A data object owns the ones held in its members.
#include <QDateTime>
#include <QString>

namespace plat::soap {

class TXSDateTime {
public:
    TXSDateTime() = default;
    explicit TXSDateTime(QDateTime value) : m_value(std::move(value)) {}
    const QDateTime& asDateTime() const { return m_value; }
    void setAsDateTime(const QDateTime& value) { m_value = value; }
    // xsd:dateTime text, with the offset when the value carries one.
    QString nativeToXS() const;

private:
    QDateTime m_value;
};

// Kept as decimal text so that no digit is lost.
class TXSDecimal {
public:
    TXSDecimal() = default;
    explicit TXSDecimal(QString decimalText) : m_text(std::move(decimalText)) {}
    const QString& decimalString() const { return m_text; }
    void setDecimalString(const QString& text) { m_text = text; }

private:
    QString m_text;
};

// An XML fragment held by reference and written as it stands.
class TXMLData {
public:
    TXMLData() = default;
    explicit TXMLData(QString xml) : m_xml(std::move(xml)) {}
    const QString& xml() const { return m_xml; }

private:
    QString m_xml;
};

} // namespace plat::soap
