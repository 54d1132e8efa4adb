#include "tools/estorno-relatorio/fechamento/Resumo.h"

#include "platform/app/Exceptions.h"
#include "platform/format/DisplayFormat.h"
#include "platform/report/OutputFile.h"

#include <QDateTime>
#include <QFontMetricsF>
#include <QLocale>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>
#include <map>

using plat::report::Decimal;

namespace {

QString campoCsv(const QString& texto) {
    if (!texto.contains(u',') && !texto.contains(u'"') && !texto.contains(u'\n') &&
        !texto.contains(u'\r'))
        return texto;
    QString t = texto;
    t.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + t + u'"';
}

QString nomeTipo(const QString& tipo) {
    return tipo == QLatin1String("credito") ? QStringLiteral("Créditos prop. saídas benef.")
                                            : QStringLiteral("Consumo próprio");
}

// "1234.50": the figure as filed, to the cent, with both decimals.
QString centavos(const Decimal& v) {
    QString t = v.rounded(2).toString();
    const qsizetype ponto = t.indexOf(u'.');
    if (ponto < 0)
        return t + QStringLiteral(".00");
    return t.leftJustified(ponto + 3, u'0');
}

// "1.234.567,89", exact, from the figure rounded to the cent as filed.
QString valorEmReais(const Decimal& v, const QLocale& br) {
    return plat::format::formatNumber(v.rounded(2).toString(), u"#,0.00;-#,0.00", br);
}

} // namespace

QString observacaoDoResumo(const LinhaResumo& l) {
    QStringList notas;
    if (!l.figura->observacao.isEmpty())
        notas << l.figura->observacao;
    if (!l.observacaoEfd.isEmpty())
        notas << l.observacaoEfd;
    if (l.grupo->mesmosDigitos)
        notas << QStringLiteral("outro grupo tem um CNPJ com os mesmos dígitos, escrito de outra "
                                "forma: cada um tem sua pasta (%1)")
                     .arg(l.grupo->pasta);
    return notas.join(QStringLiteral("; "));
}

void escreverResumoCsv(const QString& arquivo, const std::vector<LinhaResumo>& linhas) {
    // EFD last: a reader of the earlier columns finds them where they were.
    QByteArray texto = "CNPJ,EMPRESAS,TIPO,ICMS_ESTORNAR,E111,OBSERVACAO,EFD\r\n";
    for (const LinhaResumo& l : linhas)
        texto += QStringList{campoCsv(l.grupo->cnpj),  campoCsv(l.grupo->listaEmpresas()),
                             l.figura->tipo,           centavos(l.figura->valor),
                             campoCsv(l.figura->e111), campoCsv(observacaoDoResumo(l)),
                             campoCsv(l.efd)}
                     .join(u',')
                     .toUtf8() +
                 "\r\n";
    plat::report::OutputFile saida(arquivo);
    saida.openOrRaise();
    saida.write(texto);
    saida.commitOrRaise();
}

// One page for the fiscal manager: the table of resumo.csv and a bar chart of the figures.
void escreverResumoPdf(const QString& arquivo, const Estorno::Periodo& periodo,
                       const std::vector<LinhaResumo>& linhas, const QString& usuario) {
    plat::report::OutputFile saida(arquivo);
    saida.openOrRaise();
    {
        QPdfWriter pdf(&saida);
        pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape,
                                      QMarginsF(12, 12, 12, 12), QPageLayout::Millimeter));
        pdf.setResolution(300);
        pdf.setTitle(QStringLiteral("Fechamento de %1").arg(periodo.texto()));
        pdf.setCreator(QStringLiteral("estorno-relatorio"));
        QPainter p(&pdf);
        const QRectF pagina(QPointF(0, 0), QSizeF(pdf.width(), pdf.height()));
        const QLocale br(QLocale::Portuguese, QLocale::Brazil);
        const auto dinheiro = [&](const Decimal& v) { return valorEmReais(v, br); };
        const double mm = pdf.resolution() / 25.4;
        QFont titulo(QStringLiteral("Liberation Sans"));
        titulo.setPointSizeF(15);
        titulo.setBold(true);
        QFont texto(QStringLiteral("Liberation Sans"));
        // Many groups still fit the page: the text gets smaller.
        texto.setPointSizeF(std::clamp(9.0 - 0.08 * double(linhas.size()), 4.0, 9.0));
        QFont negrito = texto;
        negrito.setBold(true);

        p.setFont(titulo);
        double y = 0;
        p.drawText(QRectF(0, y, pagina.width(), 9 * mm), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("Relatório de Estornos — fechamento de %1").arg(periodo.texto()));
        y += 9 * mm;
        p.setFont(texto);
        p.drawText(
            QRectF(0, y, pagina.width(), 6 * mm), Qt::AlignLeft | Qt::AlignVCenter,
            QStringLiteral("Gerado em %1 por %2. Valores do mês em R$ (ICMS a estornar).")
                .arg(br.toString(QDateTime::currentDateTime(), QStringLiteral("dd/MM/yyyy HH:mm")),
                     usuario));
        y += 8 * mm;

        // The table.
        const double larguras[] = {0.13, 0.08, 0.17, 0.11, 0.22, 0.29};
        const QString cabecalhos[] = {QStringLiteral("CNPJ"), QStringLiteral("Empresas"),
                                      QStringLiteral("Tipo"), QStringLiteral("ICMS a estornar"),
                                      QStringLiteral("E111"), QStringLiteral("Observação")};
        const double altura = QFontMetricsF(texto, &pdf).height() * 1.5;
        // A long observation wraps within its cell; the row grows to the tallest cell.
        const auto linhaTabela = [&](const QStringList& celulas, bool cabecalho) {
            p.setFont(cabecalho ? negrito : texto);
            const QFontMetricsF medidas(p.font(), &pdf);
            double alturaLinha = altura;
            // A file name or a CNPJ is never broken: shortened with an ellipsis in the middle
            // when it does not fit; the notes wrap between words, and inside a word longer
            // than the cell.
            QStringList textos = celulas;
            for (int c = 0; c < 6; ++c) {
                const double w = larguras[c] * pagina.width() - 2 * mm;
                if (c != 5) {
                    textos[c] = medidas.elidedText(textos.value(c), Qt::ElideMiddle, w);
                    continue;
                }
                const QRectF caixa(0, 0, w, 1e6);
                alturaLinha = std::max(
                    alturaLinha,
                    medidas.boundingRect(caixa, Qt::TextWrapAnywhere, textos.value(c)).height() +
                        altura * 0.5);
            }
            if (cabecalho)
                p.fillRect(QRectF(0, y, pagina.width(), alturaLinha), QColor(225, 230, 240));
            double x = 0;
            for (int c = 0; c < 6; ++c) {
                const double w = larguras[c] * pagina.width();
                const QRectF celula(x + mm, y, w - 2 * mm, alturaLinha);
                p.drawText(celula,
                           (c == 3 ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter |
                               (c == 5 ? Qt::TextWrapAnywhere : Qt::TextSingleLine),
                           textos.value(c));
                x += w;
            }
            y += alturaLinha;
            p.setPen(QPen(QColor(180, 180, 180), 0));
            p.drawLine(QPointF(0, y), QPointF(pagina.width(), y));
            p.setPen(Qt::black);
        };
        linhaTabela({cabecalhos[0], cabecalhos[1], cabecalhos[2], cabecalhos[3], cabecalhos[4],
                     cabecalhos[5]},
                    true);
        for (const LinhaResumo& l : linhas)
            linhaTabela({l.grupo->cnpj.isEmpty() ? QStringLiteral("(sem CNPJ)") : l.grupo->cnpj,
                         l.grupo->listaEmpresas(), nomeTipo(l.figura->tipo),
                         dinheiro(l.figura->valor), l.figura->e111, observacaoDoResumo(l)},
                        false);

        // The chart: one pair of bars per group, below the table to the page's end.
        y += 6 * mm;
        const QRectF area(14 * mm, y + 8 * mm, pagina.width() - 16 * mm,
                          pagina.height() - y - 20 * mm);
        if (area.height() > 20 * mm && !linhas.empty()) {
            p.setFont(negrito);
            p.drawText(QRectF(0, y, pagina.width(), 7 * mm), Qt::AlignLeft | Qt::AlignVCenter,
                       QStringLiteral("ICMS a estornar por grupo"));
            double maior = 0, menor = 0;
            for (const LinhaResumo& l : linhas) {
                const double v = l.figura->valor.rounded(2).toString().toDouble(); // a bar's height only
                maior = std::max(maior, v);
                menor = std::min(menor, v);
            }
            if (maior - menor <= 0)
                maior = 1;
            const double escala = area.height() / (maior - menor);
            const double zero = area.top() + maior * escala;
            p.setPen(QPen(Qt::black, 0));
            p.drawLine(QPointF(area.left(), zero), QPointF(area.right(), zero));
            p.drawLine(QPointF(area.left(), area.top()), QPointF(area.left(), area.bottom()));
            std::map<int, std::vector<const LinhaResumo*>> porGrupo;
            std::vector<int> ordem;
            for (const LinhaResumo& l : linhas) {
                if (!porGrupo.count(l.grupo->codigo()))
                    ordem.push_back(l.grupo->codigo());
                porGrupo[l.grupo->codigo()].push_back(&l);
            }
            const double passo = area.width() / double(ordem.size());
            const QColor cores[] = {QColor(46, 110, 180), QColor(220, 140, 40)};
            p.setFont(texto);
            for (size_t i = 0; i < ordem.size(); ++i) {
                const auto& doGrupo = porGrupo[ordem[i]];
                const double largura = passo * 0.7 / double(std::max<size_t>(doGrupo.size(), 1));
                double x = area.left() + passo * double(i) + passo * 0.15;
                for (const LinhaResumo* l : doGrupo) {
                    const double v = l->figura->valor.rounded(2).toString().toDouble();
                    const QRectF barra(x, std::min(zero, zero - v * escala), largura,
                                       std::abs(v * escala));
                    p.fillRect(barra, cores[l->figura->tipo == QLatin1String("credito") ? 1 : 0]);
                    p.drawText(QRectF(x - passo, barra.top() - 5 * mm, largura + 2 * passo, 5 * mm),
                               Qt::AlignHCenter | Qt::AlignBottom, dinheiro(l->figura->valor));
                    x += largura;
                }
                const Grupo& g = *doGrupo.front()->grupo;
                p.drawText(
                    QRectF(area.left() + passo * double(i), area.bottom() + mm, passo, 5 * mm),
                    Qt::AlignHCenter | Qt::AlignTop,
                    g.cnpj.isEmpty() ? QStringLiteral("empresa %1").arg(g.codigo()) : g.cnpj);
            }
            // The legend.
            double x = area.left();
            for (int c = 0; c < 2; ++c) {
                const QRectF amostra(x, area.bottom() + 7 * mm, 4 * mm, 3 * mm);
                p.fillRect(amostra, cores[c]);
                const QString nome = nomeTipo(QString::fromLatin1(c == 0 ? "consumo" : "credito"));
                p.drawText(QRectF(x + 5 * mm, area.bottom() + 6 * mm, 80 * mm, 5 * mm),
                           Qt::AlignLeft | Qt::AlignVCenter, nome);
                x += 80 * mm;
            }
        }
        if (!p.end())
            throw plat::Exception(QStringLiteral("Não foi possível desenhar %1.").arg(arquivo));
    }
    saida.commitOrRaise();
}

