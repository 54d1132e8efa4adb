/*
 * Fills a layout's header in two steps, so that the server requests can be over before rows start
 * to come. lerCabecalho makes the requests, puts the logo into the layout and returns the texts;
 * preencherCabecalho writes them to the labels and the run's parameters. The overload taking three
 * texts does both in turn.
 */
#include "reports/estorno/CabecalhoEstorno.h"

#include "reports/estorno/ListasEstorno.h"
#include "session/U_FuncoesServidor.h"

using namespace plat::report;

namespace Estorno {

Cabecalho lerCabecalho(const Relatorio& relatorio, Report& layout, const QString& textoEmpresa,
                       const QString& textoAno, const QString& textoMes) {
    Image* logo = layout.element<Image>(QString::fromLatin1(relatorio.cabecalho.logo));
    if (logo->visible && logo->tag == 0) {
        // Marked before the request, so a layout that got no logo does not ask again. A hidden
        // logo stays at 0 and is loaded if shown later.
        logo->tag = 1;
        // LogotipoEmpresa never fails: no logo leaves the box blank.
        if (auto imagem = LogotipoEmpresa())
            logo->picture = *imagem;
    }
    return {textoEmpresa, textoAno, textoMes, UsuarioBanco()};
}

void preencherCabecalho(const Relatorio& relatorio, Report& layout, const QString& textoEmpresa,
                        const QString& textoAno, const QString& textoMes) {
    preencherCabecalho(relatorio, layout,
                       lerCabecalho(relatorio, layout, textoEmpresa, textoAno, textoMes));
}

void preencherCabecalho(const Relatorio& relatorio, Report& layout, const Cabecalho& cabecalho) {
    const ElementosCabecalho& nomes = relatorio.cabecalho;
    layout.element<Label>(QString::fromLatin1(nomes.empresa))->caption = cabecalho.empresa;
    layout.element<Label>(QString::fromLatin1(nomes.ano))->caption = cabecalho.ano;
    layout.element<Label>(QString::fromLatin1(nomes.mes))->caption = cabecalho.mes;
    layout.element<Label>(QString::fromLatin1(nomes.usuario))->caption = cabecalho.usuario;

    bool anoNumerico = false;
    // A year such as " 2026 " becomes the number 2026 among the parameters, while the label keeps
    // the text as given. Text that is no number stays text.
    const int ano = cabecalho.ano.trimmed().toInt(&anoNumerico);
    layout.parameters = {
        {QStringLiteral("Empresa"), cabecalho.empresa},
        {QStringLiteral("Ano"), anoNumerico ? QVariant(ano) : QVariant(cabecalho.ano)},
        {QStringLiteral("Mês"), cabecalho.mes.trimmed()},
        {QStringLiteral("Tipo"), itensTipo().value(int(relatorio.tipo))},
        {QStringLiteral("Forma"), itensOpcoes().value(int(relatorio.forma))},
        {QStringLiteral("Usuário"), cabecalho.usuario},
    };
}

} // namespace Estorno
