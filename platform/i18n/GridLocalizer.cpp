/*
 * Reads an INI file into one key-to-text table per section and looks texts up in the selected one.
 * The order of the sections gives the language index, which loading and setLanguageIndex both keep
 * within range. A lookup without a translation returns the caller's fallback.
 */
#include "platform/i18n/GridLocalizer.h"

#include "platform/app/Exceptions.h"

#include <QFile>
#include <QTextStream>

namespace plat::i18n {

void GridLocalizer::loadFromFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        throw Exception(
            QStringLiteral("Não foi possível ler o arquivo de tradução \"%1\"").arg(path));
    // Cleared only once the file is open, so a failed open keeps the texts already held.
    m_languages.clear();
    m_texts.clear();
    QTextStream in(&f);
    QString section;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            section = line.mid(1, line.size() - 2).trimmed();
            if (!m_languages.contains(section))
                m_languages << section;
            continue;
        }
        const int eq = line.indexOf(QLatin1Char('='));
        // Lines before the first section or without a key are dropped; a repeated key takes the
        // later text.
        if (eq > 0 && !section.isEmpty())
            m_texts[section].insert(line.left(eq).trimmed(), line.mid(eq + 1));
    }
    // Fits the kept index to the new list: index 4 becomes 1 when two languages were read.
    setLanguageIndex(m_index);
}

void GridLocalizer::setLanguageIndex(int index) {
    if (m_languages.isEmpty())
        m_index = 0;
    else
        m_index = std::clamp(index, 0, int(m_languages.size()) - 1);
}

QString GridLocalizer::text(const QString& key, const QString& fallback) const {
    if (!m_active || m_languages.isEmpty())
        return fallback;
    const auto& texts = m_texts.value(m_languages.at(m_index));
    return texts.value(key, fallback);
}

} // namespace plat::i18n
