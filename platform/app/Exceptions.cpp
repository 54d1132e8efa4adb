/*
 * Defines the exceptions' constructors and destructors, and Abort(), which throws the silent one.
 */
#include "platform/app/Exceptions.h"

namespace plat {

// The UTF-8 copy reads m_message, not the moved-from parameter, so m_message must stay declared
// first.
Exception::Exception(QString message)
    : m_message(std::move(message)), m_utf8(m_message.toStdString()) {}
Exception::~Exception() = default;

EAbort::EAbort() : Exception(QStringLiteral("Operation aborted")) {}
EAbort::~EAbort() = default;

EConvertError::~EConvertError() = default;

void Abort() {
    throw EAbort();
}

} // namespace plat
