/*
 * Takes the hand-over rows out of the session table as one text; as reading also deletes them, a
 * second call returns an empty string until new rows are put in.
 */
#include "session/U_ParametrosSessao.h"

#include "platform/db/Query.h"

#include <QStringList>

QString LerParametrosSessao() {
    plat::db::Query q(nullptr, QStringLiteral("data_base"));
    // "*" is an ordinary character in LIKE; "_" and "%" do not occur in the prefix.
    q.setSql({QStringLiteral("SELECT * FROM brexo.brexo_session"),
              QStringLiteral(" WHERE name LIKE '*BDE*%'"),
              QStringLiteral(" ORDER BY n_value ASC NULLS LAST")});
    q.open();
    QStringList lines;
    for (q.first(); !q.eof(); q.next()) {
        QString name = q.fieldByName(QStringLiteral("name")).asString();
        // A row named "*BDE*SERVER NAME" with c_value "X" becomes "SERVER NAME=X".
        name.remove(QStringLiteral("*BDE*"), Qt::CaseSensitive);
        lines << name + QLatin1Char('=') + q.fieldByName(QStringLiteral("c_value")).asString();
    }
    QString text;
    for (const QString& line : lines)
        text += line + QStringLiteral("\r\n");

    // The same query object is used again, so the rows had to be copied out first.
    q.setSql({QStringLiteral("DELETE FROM brexo.brexo_session WHERE name LIKE '*BDE*%'")});
    q.execSql();
    return text;
}
