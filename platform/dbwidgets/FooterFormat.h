#pragma once
// The few display-format rules a grid footer needs ("Total:,0", "#,0.00"): sections for
// positive;negative;zero, digit placeholders 0 and #, "," for thousands groups, "." for
// the decimal point, quoted or other characters as literal text.
#include <QLocale>
#include <QString>

namespace plat::dbwidgets {

QString formatFooterValue(const QString& format, double value, const QLocale& locale = QLocale());

} // namespace plat::dbwidgets
