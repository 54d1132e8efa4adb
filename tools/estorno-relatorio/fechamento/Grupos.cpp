/*
 * Turns the companies asked for, or the visible ones when none is named, into the CNPJ groups to
 * work on, each with its folder name. CNPJ digits are first counted over all groups, then each
 * company is matched to its group and repeats are dropped. One unknown company or one group not
 * wholly visible refuses the entire request.
 */
#include "tools/estorno-relatorio/fechamento/Grupos.h"

#include "session/DireitoEmpresa.h"
#include "tools/estorno-relatorio/Saida.h"

#include <algorithm>
#include <map>

namespace {

QString digitos(const QString& cnpj) {
    QString d;
    for (QChar c : cnpj)
        if (c >= u'0' && c <= u'9')
            d += c;
    return d;
}

} // namespace

std::vector<Grupo> gruposDoFechamento(const QList<int>& pedidas) {
    const std::vector<Estorno::GrupoCnpj> todos = Estorno::gruposCnpj();
    // Folder names over every group of the host, so that a group's folder does not depend on
    // which groups a close takes.
    std::map<QString, int> porDigitos;
    // Groups whose CNPJ has no digits are left out of the count; their folder is named by code.
    for (const auto& g : todos)
        if (!digitos(g.cnpj).isEmpty())
            ++porDigitos[digitos(g.cnpj)];

    QList<int> empresas = pedidas;
    if (empresas.isEmpty()) {
        empresas = DireitoEmpresa::visiveis();
        if (empresas.isEmpty())
            throw ErroDeArgumento(DireitoEmpresa::semNenhuma());
    }
    std::vector<Grupo> grupos;
    for (int e : empresas) {
        const auto g = std::find_if(todos.begin(), todos.end(),
                                    [e](const auto& grupo) { return grupo.empresas.contains(e); });
        if (g == todos.end())
            throw ErroDeArgumento(QStringLiteral("a empresa %1 não existe").arg(e));
        // Two companies of one group, say 3 and 5, must yield one entry, or its folder would be
        // written twice.
        if (std::any_of(grupos.begin(), grupos.end(),
                        [&](const Grupo& feito) { return feito.codigo() == g->codigo(); }))
            continue;
        Grupo grupo;
        static_cast<Estorno::GrupoCnpj&>(grupo) = *g;
        const QString d = digitos(g->cnpj);
        // "12.345-6" and "123456" both reduce to 123456, counted twice, so each folder takes its
        // group's code as a suffix.
        grupo.mesmosDigitos = !d.isEmpty() && porDigitos[d] > 1;
        grupo.pasta = d.isEmpty() ? QStringLiteral("empresa-%1").arg(g->codigo())
                      : grupo.mesmosDigitos
                          ? QStringLiteral("%1-empresa-%2").arg(d).arg(g->codigo())
                          : d;
        // A group's figures cover all its companies: a user who may not see one of them
        // neither closes nor checks it.
        try {
            DireitoEmpresa::exigirTodasVisiveis(
                g->empresas, g->cnpj.isEmpty() ? QStringLiteral("empresa %1").arg(g->codigo())
                                               : QStringLiteral("grupo do CNPJ %1").arg(g->cnpj));
        } catch (const DireitoEmpresa::SemPermissao& s) {
            throw ErroDeArgumento(s.message());
        }
        grupos.push_back(grupo);
    }
    // The order does not depend on how the companies were listed.
    std::sort(grupos.begin(), grupos.end(),
              [](const Grupo& a, const Grupo& b) { return a.codigo() < b.codigo(); });
    return grupos;
}

QString descreverGrupo(const Grupo& g) {
    return QStringLiteral("%1 (empresas %2)").arg(g.pasta, g.listaEmpresas());
}
