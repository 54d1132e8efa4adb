#pragma once
// How a field's value reads as text in a grid cell, a lookup list or a result list:
// numbers with the workstation's decimal separator and no grouping, dates in the short
// date format (with the time only when there is one), null as empty text.
#include <QLocale>
#include <QMetaType>
#include <QString>
#include <QVariant>

namespace plat::dbwidgets {

// type: the column's declared type (numeric columns arrive as exact decimal text).
QString fieldText(const QVariant& value, QMetaType type = QMetaType(),
                  const QLocale& locale = QLocale());
bool isNumericType(QMetaType type);

} // namespace plat::dbwidgets
