#pragma once
// The interface-language dispatcher: which of the known languages is active.
#include <QStringList>

namespace plat::i18n {

class LangDispatcher {
public:
    explicit LangDispatcher(QStringList languageNames) : m_names(std::move(languageNames)) {}
    const QStringList& languageNames() const { return m_names; }
    // 1-based; nothing checks the range (windows only carry the first language).
    int activeLanguage() const { return m_active; }
    void setActiveLanguage(int language) { m_active = language; }

private:
    QStringList m_names;
    int m_active = 1;
};

} // namespace plat::i18n
