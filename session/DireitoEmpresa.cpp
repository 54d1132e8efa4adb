/*
 * Answers whether the current user may see a company by asking the database on each call, and
 * turns a refusal into a SemPermissao with a message for the user. visivel tests one company and
 * visiveis lists the permitted ones; the two exigir functions build on them and return quietly
 * when access is granted.
 */
#include "session/DireitoEmpresa.h"

#include "platform/db/Query.h"

using plat::db::Query;

namespace DireitoEmpresa {

SemPermissao::~SemPermissao() = default;

bool visivel(int empresa, const QString& banco) {
    Query q(nullptr, banco);
    q.setSql(
        {QStringLiteral("SELECT brexo.permissao_empresa(CAST(:EMPRESA AS numeric)) AS \"P\"")});
    q.paramByName(QStringLiteral("EMPRESA")).setAsInteger(empresa);
    q.open();
    return q.fieldByName(QStringLiteral("P")).asInteger() == 1;
}

void exigirVisivel(int empresa, const QString& banco) {
    if (visivel(empresa, banco))
        return;
    // Reached only after a refusal, so a permitted company costs one query; this second one just
    // chooses between the two messages.
    Query q(nullptr, banco);
    q.setSql({QStringLiteral("SELECT count(*) AS \"N\" FROM brexo_fis.empresa"),
              QStringLiteral(" WHERE codigo_empresa = CAST(:EMPRESA AS numeric)")});
    q.paramByName(QStringLiteral("EMPRESA")).setAsInteger(empresa);
    q.open();
    if (q.fieldByName(QStringLiteral("N")).asInteger() == 0)
        throw SemPermissao(QStringLiteral("a empresa %1 não existe").arg(empresa));
    throw SemPermissao(
        QStringLiteral("o usuário não tem permissão para ver a empresa %1").arg(empresa));
}

// Fetches the permitted companies once instead of asking for each. With 1, 3 and 125 requested and
// 1 and 7 permitted, the message names 3, 125. A company that does not exist is reported as not
// permitted here, and an empty list passes.
void exigirTodasVisiveis(const QList<int>& empresas, const QString& oque, const QString& banco) {
    const QList<int> podeVer = visiveis(banco);
    QStringList faltam;
    for (int e : empresas)
        if (!podeVer.contains(e))
            faltam << QString::number(e);
    if (faltam.isEmpty())
        return;
    throw SemPermissao(
        (faltam.size() == 1
             ? QStringLiteral("o usuário não tem permissão para ver a empresa %1 (%2)")
             : QStringLiteral("o usuário não tem permissão para ver as empresas "
                              "%1 (%2)"))
            .arg(faltam.join(QStringLiteral(", ")), oque));
}

QList<int> visiveis(const QString& banco) {
    Query q(nullptr, banco);
    q.setSql({QStringLiteral("SELECT codigo_empresa AS \"E\" FROM brexo_fis.empresa"),
              QStringLiteral(" WHERE brexo.permissao_empresa(codigo_empresa) = 1"),
              QStringLiteral(" ORDER BY codigo_empresa")});
    q.open();
    QList<int> empresas;
    for (q.first(); !q.eof(); q.next())
        empresas.append(int(q.fieldByName(QStringLiteral("E")).asInteger()));
    return empresas;
}

QString semNenhuma() {
    return QStringLiteral("o usuário não tem permissão para ver nenhuma empresa");
}

} // namespace DireitoEmpresa
