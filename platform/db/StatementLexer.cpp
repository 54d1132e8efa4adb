/*
 * Turns one SQL text into two texts with placeholders and a list of parameter names, in one
 * left-to-right scan. The branches try comments, quotes, dollar quotes and colons in that order,
 * and a branch that matches moves the index past the whole piece, so a colon inside quoted text is
 * not examined. What no branch takes is copied as a single character.
 */
#include "platform/db/StatementLexer.h"

namespace plat::db {

LexedStatement lexStatement(const QString& s) {
    LexedStatement out;
    out.text.reserve(s.size());
    out.numbered.reserve(s.size());
    // everything but the placeholders goes to both texts
    struct Both {
        LexedStatement& out;
        Both& operator+=(const QString& t) {
            out.text += t;
            out.numbered += t;
            return *this;
        }
        Both& operator+=(QChar c) {
            out.text += c;
            out.numbered += c;
            return *this;
        }
    } both{out};
    const int n = s.size();
    int i = 0;
    auto isNameChar = [](QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); };
    while (i < n) {
        const QChar c = s[i];
        if (c == QLatin1Char('-') && i + 1 < n && s[i + 1] == QLatin1Char('-')) {
            // Stops before the newline, which the main loop then copies, so the tokens on both
            // sides stay apart.
            while (i < n && s[i] != QLatin1Char('\n'))
                ++i;
            continue;
        }
        if (c == QLatin1Char('/') && i + 1 < n && s[i + 1] == QLatin1Char('*')) {
            const int end = s.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? n : end + 2;
            both += QLatin1Char(' ');
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            int j = i + 1;
            while (j < n) {
                if (s[j] == c) {
                    // A doubled quote belongs to the text, so 'it''s' is one piece.
                    if (j + 1 < n && s[j + 1] == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            both += s.mid(i, j - i + 1);
            i = j + 1;
            continue;
        }
        if (c == QLatin1Char('$')) {
            // dollar-quoted text: $tag$ ... $tag$
            int j = i + 1;
            // Digits end the tag, so the "$1" of a numbered parameter opens no quoted text and is
            // copied as written.
            while (j < n && isNameChar(s[j]) && !s[j].isDigit())
                ++j;
            if (j < n && s[j] == QLatin1Char('$')) {
                const QString tag = s.mid(i, j - i + 1);
                const int end = s.indexOf(tag, j + 1);
                const int stop = end < 0 ? n : end + tag.size();
                both += s.mid(i, stop - i);
                i = stop;
                continue;
            }
        }
        if (c == QLatin1Char(':')) {
            if (i + 1 < n && (s[i + 1] == QLatin1Char(':') || s[i + 1] == QLatin1Char('='))) {
                both += s.mid(i, 2);
                i += 2;
                continue;
            }
            int j = i + 1;
            while (j < n && isNameChar(s[j]))
                ++j;
            // "[1:2]" is an array slice, not a parameter
            const bool slice = i > 0 && (s[i - 1].isDigit() || s[i - 1] == QLatin1Char('['));
            if (j > i + 1 && !slice) {
                // A repeated name is listed again and gets its own number: ":a + :A" gives "? +
                // ?", "$1 + $2" and the list A, A.
                out.occurrences << s.mid(i + 1, j - i - 1).toUpper();
                out.text += QLatin1Char('?');
                out.numbered += QLatin1Char('$') + QString::number(out.occurrences.size());
                i = j;
                continue;
            }
        }
        both += c;
        ++i;
    }
    return out;
}

} // namespace plat::db
