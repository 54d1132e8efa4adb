/*
 * Formats a date-time as XML text: empty when invalid, without an offset for local time, with
 * milliseconds.
 */
#include "platform/soap/XSBuiltIns.h"

namespace plat::soap {

QString TXSDateTime::nativeToXS() const {
    if (!m_value.isValid())
        return {};
    if (m_value.timeSpec() == Qt::LocalTime)
        return m_value.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    return m_value.toString(Qt::ISODateWithMs);
}

} // namespace plat::soap
