#pragma once
// How a value reads as text where no display format is given (a grid cell, a lookup list,
// a printed field, a spreadsheet cell the sheet cannot hold): numbers with the
// workstation's decimal separator and no grouping, dates as dd/mm/yyyy (with the time only
// when there is one), yes/no in Portuguese, null as empty text.
#include <QLocale>
#include <QMetaType>
#include <QString>
#include <QVariant>

namespace plat::format {

// declared: the column's declared type (numeric columns arrive as exact decimal text).
QString valueText(const QVariant& value, QMetaType declared = QMetaType(),
                  const QLocale& locale = QLocale());
bool isNumericType(QMetaType type);

} // namespace plat::format
