#pragma once
// The grid localiser: replaces built-in texts of the data-bound grids from an INI file
// whose sections are languages ([Portuguese], [Spanish], ...) holding key=text lines.
#include <QHash>
#include <QString>
#include <QStringList>

namespace plat::i18n {

class GridLocalizer {
public:
    // Reads the file; throws plat::Exception when it cannot be read.
    void loadFromFile(const QString& path);
    QStringList languages() const { return m_languages; }
    // Index from 0; beyond the last language it is cut back to the last one.
    void setLanguageIndex(int index);
    int languageIndex() const { return m_index; }
    void setActive(bool active) { m_active = active; }
    bool active() const { return m_active; }
    // The translated text of a key, or the fallback while inactive or untranslated.
    QString text(const QString& key, const QString& fallback) const;

private:
    QStringList m_languages;
    QHash<QString, QHash<QString, QString>> m_texts;
    int m_index = 0;
    bool m_active = false;
};

} // namespace plat::i18n
