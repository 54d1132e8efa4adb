#pragma once
// The data-bound lookup list: shows the list field of the rows of a list-source query and
// holds the key field of the chosen row. No row chosen: the key is empty (null).
#include <QComboBox>
#include <QPointer>
#include <QVariant>
#include <functional>

namespace plat::db {
class Query;
}

namespace plat::dbwidgets {

class DBLookupComboBox : public QComboBox {
public:
    explicit DBLookupComboBox(QWidget* parent = nullptr);

    void setListSource(db::Query* query);
    db::Query* listSource() const { return m_source; }
    void setKeyField(const QString& name) { m_keyField = name; }
    const QString& keyField() const { return m_keyField; }
    void setListField(const QString& name) { m_listField = name; }
    const QString& listField() const { return m_listField; }

    // Re-reads the rows of the list source (it may have been closed and opened again).
    void reload();

    // The key of the chosen row, or a null variant when nothing is chosen.
    QVariant keyValue() const { return m_key; }
    // Chooses the row whose key equals the value (text or number); the text stays empty
    // when no row has that key.
    void setKeyValue(const QVariant& key);
    // Whether a row of the list has that key.
    bool hasKey(const QVariant& key) const;
    QString displayText() const { return currentIndex() >= 0 ? currentText() : QString(); }

    // The key converted as the report needs it; EConvertError when no key is chosen.
    double keyAsFloat() const;
    QString keyAsString() const;

    // The user chose a row.
    std::function<void()> onChange;

    void showPopup() override;

private:
    void selectKey();

    QPointer<db::Query> m_source;
    QString m_keyField;
    QString m_listField;
    QVariant m_key;
};

} // namespace plat::dbwidgets
