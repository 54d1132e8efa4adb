/*
 * Fills a combo box from a query's rows, with the list field as text and the key field as item
 * data, and keeps the chosen key apart from the list. Since the key is a member of its own, it
 * survives refilling: reload() empties and rebuilds the items, then selectKey() looks for the key
 * again. A key that no row has stays stored while no item is shown as chosen.
 */
#include "platform/dbwidgets/DBLookupComboBox.h"

#include "platform/app/Application.h"
#include "platform/db/Query.h"
#include "platform/format/ValueText.h"

namespace plat::dbwidgets {

namespace {

// A null equals nothing, not even another null. The text "5.00" equals the integer 5, since both
// read as 5.0, but the texts "5.00" and "5" differ because two strings are not compared as
// numbers.
bool sameKey(const QVariant& a, const QVariant& b) {
    if (a.isNull() || b.isNull())
        return false;
    if (a.toString() == b.toString())
        return true;
    // a number and its text compare as numbers (a key read as decimal text against an int)
    bool okA = false, okB = false;
    const double x = a.toDouble(&okA);
    const double y = b.toDouble(&okB);
    const bool textual =
        a.metaType().id() == QMetaType::QString && b.metaType().id() == QMetaType::QString;
    return okA && okB && !textual && x == y;
}

QString nullName(const QVariant& v) {
    return v.isValid() ? QStringLiteral("(Null)") : QStringLiteral("(Empty)");
}

} // namespace

DBLookupComboBox::DBLookupComboBox(QWidget* parent) : QComboBox(parent) {
    setEditable(false);
    setCurrentIndex(-1);
    // Qt emits activated for the user's choices, not for setCurrentIndex(), so onChange stays
    // quiet when code sets the key. The key is stored first, so the handler already reads the new
    // one.
    connect(this, &QComboBox::activated, this, [this](int index) {
        Application::instance().guard(this, [&] {
            m_key = itemData(index);
            if (onChange)
                onChange();
        });
    });
}

void DBLookupComboBox::setListSource(db::Query* query) {
    m_source = query;
    reload();
}

void DBLookupComboBox::reload() {
    // Clearing and refilling move the current index, and listeners must not take that for a
    // change.
    const QSignalBlocker block(this);
    clear();
    if (m_source && m_source->active() && !m_keyField.isEmpty() && !m_listField.isEmpty()) {
        const QStringList names = m_source->fieldNames();
        const int keyColumn = names.indexOf(m_keyField.toUpper());
        const int listColumn = names.indexOf(m_listField.toUpper());
        // Thrown after clear(), so the list is left empty and the key untouched. If both fields
        // are absent, the key field is the one named.
        if (keyColumn < 0 || listColumn < 0)
            throw Exception(QStringLiteral("Campo \"%1\" não encontrado")
                                .arg(keyColumn < 0 ? m_keyField : m_listField));
        const QMetaType listType = m_source->fieldType(listColumn);
        for (int row = 0; row < m_source->recordCount(); ++row)
            addItem(plat::format::valueText(m_source->valueAt(row, listColumn), listType),
                    m_source->valueAt(row, keyColumn));
    }
    selectKey();
}

void DBLookupComboBox::setKeyValue(const QVariant& key) {
    m_key = key;
    reload();
}

bool DBLookupComboBox::hasKey(const QVariant& key) const {
    for (int i = 0; i < count(); ++i)
        if (sameKey(itemData(i), key))
            return true;
    return false;
}

// Looks for equal text first and falls back to sameKey(). For the integer 5 and rows "5.0" and
// "5", the second row wins, although the first is numerically equal. No match gives -1, which
// shows no choice.
void DBLookupComboBox::selectKey() {
    int found = -1;
    for (int i = 0; i < count() && found < 0; ++i)
        if (itemData(i).toString() == m_key.toString() && !m_key.isNull())
            found = i;
    for (int i = 0; i < count() && found < 0; ++i)
        if (sameKey(itemData(i), m_key))
            found = i;
    const QSignalBlocker block(this);
    setCurrentIndex(found);
}

// Fails both for a null key and for a text that is not a number.
double DBLookupComboBox::keyAsFloat() const {
    if (m_key.isNull())
        throw EConvertError(
            QStringLiteral("Could not convert variant of type %1 into type (Double)")
                .arg(nullName(m_key)));
    bool ok = false;
    const double v = m_key.toDouble(&ok);
    if (!ok)
        throw EConvertError(
            QStringLiteral("'%1' is not a valid floating point value").arg(m_key.toString()));
    return v;
}

QString DBLookupComboBox::keyAsString() const {
    if (m_key.isNull())
        throw EConvertError(
            QStringLiteral("Could not convert variant of type %1 into type (String)")
                .arg(nullName(m_key)));
    return m_key.toString();
}

// Re-reads the rows on each opening; the list stays closed if guard() reports failure.
void DBLookupComboBox::showPopup() {
    const bool ok = Application::instance().guard(this, [this] { reload(); });
    if (ok)
        QComboBox::showPopup();
}

} // namespace plat::dbwidgets
