/*
 * Reads the companies once and gathers them by CNPJ in a map, while those with an empty CNPJ go
 * straight to the result as groups of one.
 */
#include "reports/estorno/GrupoCnpj.h"

#include "platform/db/Query.h"

#include <algorithm>
#include <map>

namespace Estorno {

QString GrupoCnpj::listaEmpresas() const {
    QStringList t;
    for (int e : empresas)
        t << QString::number(e);
    return t.join(u',');
}

std::vector<GrupoCnpj> gruposCnpj(const QString& banco) {
    plat::db::Query q(nullptr, banco);
    // The order by code makes the first company of a group its lowest, which codigo() relies on.
    q.setSql({QStringLiteral("SELECT DISTINCT codigo_empresa AS \"E\","),
              QStringLiteral("       COALESCE(TRIM(cgc), '') AS \"CNPJ\""),
              QStringLiteral("  FROM brexo_fis.empresa"), QStringLiteral(" ORDER BY 1")});
    q.open();
    std::map<QString, GrupoCnpj> porCnpj;
    std::vector<GrupoCnpj> grupos;
    for (q.first(); !q.eof(); q.next()) {
        const int e = int(q.fieldByName(QStringLiteral("E")).asInteger());
        const QString cnpj = q.fieldByName(QStringLiteral("CNPJ")).asString();
        if (cnpj.isEmpty()) {
            grupos.push_back({QString(), {e}});
            continue;
        }
        GrupoCnpj& g = porCnpj[cnpj];
        g.cnpj = cnpj;
        if (!g.empresas.contains(e))
            g.empresas.append(e);
    }
    for (auto& [cnpj, g] : porCnpj)
        grupos.push_back(std::move(g));
    // The map yields groups by CNPJ text, after the single ones. With 1 and 3 sharing a CNPJ and 2
    // without one, "2" came first; sorting puts "1,3" before it.
    std::sort(grupos.begin(), grupos.end(),
              [](const GrupoCnpj& a, const GrupoCnpj& b) { return a.codigo() < b.codigo(); });
    return grupos;
}

} // namespace Estorno
