/*
 * Writes the close's summary twice from the same vector of LinhaResumo: a CSV for machines and a
 * landscape A4 PDF to read. The amounts printed in both come from the Decimal rounded to the cent;
 * a double is used only for bar lengths. Both writers open an OutputFile, write the whole content
 * and commit last, so an exception on the way leaves before the commit. The PDF is laid out by
 * hand from top to bottom: one cursor, y, is shared by the lambdas that turn the page, draw table
 * rows and draw the chart, and its order of calls is the order on paper.
 */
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
#include <QTextOption>
#include <algorithm>

using plat::report::Decimal;

namespace {

// Quotes a field only when a comma, a quote or a line break would split it. Inner quotes are
// doubled before the outer ones go on, or the outer ones would be doubled too: a "b", c becomes "a
// ""b"", c".
QString campoCsv(const QString& texto) {
    if (!texto.contains(u',') && !texto.contains(u'"') && !texto.contains(u'\n') &&
        !texto.contains(u'\r'))
        return texto;
    QString t = texto;
    t.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + t + u'"';
}

// Only "credito" is tested; every other kind reads as own consumption. The chart's colours make
// the same choice.
QString nomeTipo(const QString& tipo) {
    return tipo == QLatin1String("credito") ? QStringLiteral("Créditos prop. saídas benef.")
                                            : QStringLiteral("Consumo próprio");
}

// "1234.50": the figure as filed, to the cent, with both decimals.
QString centavos(const Decimal& v) {
    // toString may give fewer than two decimals. "1234.5" has its point at index 4 and is padded
    // with zeros to 7 characters, "1234.50"; "1234" has no point and gets ".00".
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

// Joins the notes that exist, in a fixed order: the figure's, the EFD step's, then the one on
// repeated digits. Empty ones are left out first, so no stray "; " appears, and a line with no
// notes gives an empty text.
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

// The kind and the amount go in unquoted: centavos writes a point and no thousands separator, so
// the amount cannot break the columns. A kind holding a comma would.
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
    // The text is complete in memory before the file is opened, so a failure while building a line
    // touches no file.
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
        // The writer and its painter live in this inner block so that both are gone, and the PDF's
        // last bytes handed to saida, before the commit below. The painter is declared after the
        // writer and is therefore destroyed before it.
        QPdfWriter pdf(&saida);
        // Layout and resolution are set before the painter starts, as the page measures below
        // depend on them. A4 on its side less 12 mm margins leaves 273 by 186 mm.
        pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape,
                                      QMarginsF(12, 12, 12, 12), QPageLayout::Millimeter));
        pdf.setResolution(300);
        pdf.setTitle(QStringLiteral("Fechamento de %1").arg(periodo.texto()));
        pdf.setCreator(QStringLiteral("estorno-relatorio"));
        QPainter p(&pdf);
        // Size of the printable area in device units, margins already out, so (0, 0) is its top
        // left corner.
        const QRectF pagina(QPointF(0, 0), QSizeF(pdf.width(), pdf.height()));
        const QLocale br(QLocale::Portuguese, QLocale::Brazil);
        const auto dinheiro = [&](const Decimal& v) { return valorEmReais(v, br); };
        // Device units per millimetre: 300 / 25.4, about 11.8.
        const double mm = pdf.resolution() / 25.4;
        QFont titulo(QStringLiteral("Liberation Sans"));
        titulo.setPointSizeF(15);
        titulo.setBold(true);
        // The size set below falls 0.08 point per line: 10 lines give 8.2 points, and from 32
        // lines on it stays at 6.5.
        QFont texto(QStringLiteral("Liberation Sans"));
        // Many groups: the text gets smaller, down to what still reads; past that the table
        // and the chart go on on further pages.
        texto.setPointSizeF(std::clamp(9.0 - 0.08 * double(linhas.size()), 6.5, 9.0));
        QFont negrito = texto;
        negrito.setBold(true);
        // Top of what is drawn next, in device units. The lambdas below hold it by reference:
        // caber sets it back to 0 and desenharLinha moves it down.
        double y = 0;
        // A new page when what comes does not fit the rest of this one.
        const auto caber = [&](double altura) {
            // At the top of a page nothing turns, however tall the item: another page would have
            // no more room and would leave this one blank. The result tells the table when to
            // repeat its header.
            if (y + altura <= pagina.height() || y == 0)
                return false;
            pdf.newPage();
            y = 0;
            return true;
        };

        p.setFont(titulo);
        p.drawText(QRectF(0, y, pagina.width(), 9 * mm), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("Relatório de Estornos — fechamento de %1").arg(periodo.texto()));
        y += 9 * mm;
        p.setFont(texto);
        // Shortened in the middle when a long user name would run past the page width, since it
        // has a single line.
        p.drawText(
            QRectF(0, y, pagina.width(), 6 * mm), Qt::AlignLeft | Qt::AlignVCenter,
            QFontMetricsF(texto, &pdf)
                .elidedText(QStringLiteral("Gerado em %1 por %2. Valores do mês em R$ (ICMS a "
                                           "estornar).")
                                .arg(br.toString(QDateTime::currentDateTime(),
                                                 QStringLiteral("dd/MM/yyyy HH:mm")),
                                     usuario),
                            Qt::ElideMiddle, pagina.width()));
        y += 8 * mm;

        // The table.
        const double larguras[] = {0.13, 0.08, 0.17, 0.11, 0.22, 0.29};
        // Six headings, in the order of the widths above, which are fractions of the page and add
        // up to 1. A new column needs both lists changed, and the loops to 6 and the tests on
        // columns 3 and 5 as well.
        const QStringList cabecalhos{QStringLiteral("CNPJ"), QStringLiteral("Empresas"),
                                     QStringLiteral("Tipo"), QStringLiteral("ICMS a estornar"),
                                     QStringLiteral("E111"), QStringLiteral("Observação")};
        // One and a half text heights: the least height of a table row and the height of each
        // chart line.
        const double altura = QFontMetricsF(texto, &pdf).height() * 1.5;
        // Notes wrap between words ("E111" stays whole), and inside a word only when it is
        // longer than the cell.
        const auto quebra = [](Qt::Alignment alinhamento) {
            QTextOption opcao(alinhamento);
            opcao.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
            return opcao;
        };
        // A file name, a CNPJ or a list of companies is never broken: shortened with an
        // ellipsis in the middle when it does not fit; the notes wrap between words, and
        // inside a word longer than the cell. The row grows to its tallest cell, and a row
        // that does not fit the page goes to the next, under the header again.
        const auto linhaTabela = [&](const QStringList& celulas, bool cabecalho) {
            // Set before measuring, because both the metrics and boundingRect go by the painter's
            // current font, and the header is bold.
            p.setFont(cabecalho ? negrito : texto);
            const QFontMetricsF medidas(p.font(), &pdf);
            double alturaLinha = altura;
            QStringList textos = celulas;
            for (int c = 0; c < 6; ++c) {
                // The column less 1 mm on each side, the same width desenharLinha gives the cell.
                // If the two differed, notes would wrap otherwise than measured and could overrun
                // the row.
                const double w = larguras[c] * pagina.width() - 2 * mm;
                if (c != 5) {
                    textos[c] = medidas.elidedText(textos.value(c), Qt::ElideMiddle, w);
                    continue;
                }
                // The box is made far taller than any page so that only the width limits the text.
                // Half a row is added as padding: a note of two lines gives about 2 + 0.75 = 2.75
                // text heights against the usual 1.5.
                alturaLinha =
                    std::max(alturaLinha, p.boundingRect(QRectF(0, 0, w, 1e6), textos.value(c),
                                                         quebra(Qt::AlignLeft))
                                                  .height() +
                                              altura * 0.5);
            }
            // Nothing is drawn here: the caller needs the height first, to decide whether the page
            // turns.
            return std::pair{textos, alturaLinha};
        };
        const auto desenharLinha = [&](const QStringList& textos, double alturaLinha,
                                       bool cabecalho) {
            // Set again, since a repeated header may have been drawn between the measuring of a
            // row and its drawing.
            p.setFont(cabecalho ? negrito : texto);
            // The background goes first, or it would cover the header's text.
            if (cabecalho)
                p.fillRect(QRectF(0, y, pagina.width(), alturaLinha), QColor(225, 230, 240));
            double x = 0;
            for (int c = 0; c < 6; ++c) {
                const double w = larguras[c] * pagina.width();
                const QRectF celula(x + mm, y, w - 2 * mm, alturaLinha);
                // The wrapping must be the one used to measure; the other cells were already
                // shortened to a single line. Only the amounts, column 3, align to the right.
                if (c == 5)
                    p.drawText(celula, textos.value(c), quebra(Qt::AlignLeft | Qt::AlignVCenter));
                else
                    p.drawText(celula,
                               (c == 3 ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter |
                                   Qt::TextSingleLine,
                               textos.value(c));
                x += w;
            }
            y += alturaLinha;
            // The grey pen is for the rule under the row only. Text is drawn with the pen too, so
            // black is put back for the next row.
            p.setPen(QPen(QColor(180, 180, 180), 0));
            p.drawLine(QPointF(0, y), QPointF(pagina.width(), y));
            p.setPen(Qt::black);
        };
        // Measured once and kept, to be drawn again at the top of each page the table goes on to.
        const auto [cabecalho, alturaCabecalho] = linhaTabela(cabecalhos, true);
        desenharLinha(cabecalho, alturaCabecalho, true);
        for (const LinhaResumo& l : linhas) {
            const auto [textos, alturaLinha] =
                linhaTabela({l.grupo->cnpj.isEmpty() ? QStringLiteral("(sem CNPJ)") : l.grupo->cnpj,
                             l.grupo->listaEmpresas(), nomeTipo(l.figura->tipo),
                             dinheiro(l.figura->valor), l.figura->e111, observacaoDoResumo(l)},
                            false);
            // Asked with the row already measured and before drawing it, so a row is not split
            // between pages.
            if (caber(alturaLinha))
                desenharLinha(cabecalho, alturaCabecalho, true);
            desenharLinha(textos, alturaLinha, false);
        }

        // The chart: a bar per group and kind, each on a line of its own with its group and
        // its figure beside it, so that no text meets another whatever the figures.
        if (!linhas.empty()) {
            // Space for the title and some lines under it is asked for together, so that the title
            // does not stand alone at the foot of a page.
            y += 6 * mm;
            caber(7 * mm + 3 * altura);
            p.setFont(negrito);
            p.drawText(QRectF(0, y, pagina.width(), 7 * mm), Qt::AlignLeft | Qt::AlignVCenter,
                       QStringLiteral("ICMS a estornar por grupo"));
            y += 8 * mm;
            p.setFont(texto);
            const QFontMetricsF medidas(texto, &pdf);
            // Across the page: 22% for the label, the bars, then 14% for the figure, with 6 mm of
            // gaps. The bars get 64% of 273 mm less 6, about 169 mm.
            const double rotulo = 0.22 * pagina.width(), valor = 0.14 * pagina.width();
            const double inicio = rotulo + 2 * mm;
            const double largura = pagina.width() - inicio - valor - 4 * mm;
            // Both start at 0, so zero is within the scale even when the figures all have the same
            // sign.
            double maior = 0, menor = 0;
            for (const LinhaResumo& l : linhas) {
                // A bar's length only; the figure printed beside it is exact.
                const double v = l.figura->valor.rounded(2).toString().toDouble();
                maior = std::max(maior, v);
                menor = std::min(menor, v);
            }
            // The span is 0 only when every figure is zero. Any positive value then avoids the
            // division by zero below, and the bars have no length.
            if (maior - menor <= 0)
                maior = 1;
            // The whole span fills the bar area. With figures of 300 and -100 the span is 400, and
            // the zero line stands a quarter of the way across, leaving room for the negative bar
            // on its left.
            const double escala = largura / (maior - menor);
            const double zero = inicio - menor * escala;
            const QColor cores[] = {QColor(46, 110, 180), QColor(220, 140, 40)};
            const double linha = altura;
            for (const LinhaResumo& l : linhas) {
                // The result is not used: a chart that goes on to another page does not repeat its
                // title.
                caber(linha);
                const Grupo& g = *l.grupo;
                // A group with no CNPJ is named by its code here, while the table writes "(sem
                // CNPJ)".
                const QString nome =
                    (g.cnpj.isEmpty() ? QStringLiteral("empresa %1").arg(g.codigo()) : g.cnpj) +
                    u' ' +
                    (l.figura->tipo == QLatin1String("credito") ? QStringLiteral("crédito")
                                                                : QStringLiteral("consumo"));
                p.drawText(QRectF(0, y, rotulo, linha), Qt::AlignRight | Qt::AlignVCenter,
                           medidas.elidedText(nome, Qt::ElideMiddle, rotulo));
                const double v = l.figura->valor.rounded(2).toString().toDouble();
                // A negative figure's bar starts at its far end and runs right to the zero line,
                // since the rectangle's width must be positive.
                const QRectF barra(std::min(zero, zero + v * escala), y + linha * 0.2,
                                   std::abs(v * escala), linha * 0.6);
                // Index 1 is credit and 0 the rest; the legend below relies on the same order.
                p.fillRect(barra, cores[l.figura->tipo == QLatin1String("credito") ? 1 : 0]);
                // The piece of zero line is drawn after the bar, to stay visible over it, and
                // joins those of the neighbouring lines into one axis.
                p.setPen(QPen(Qt::black, 0));
                p.drawLine(QPointF(zero, y), QPointF(zero, y + linha));
                p.drawText(QRectF(pagina.width() - valor, y, valor, linha),
                           Qt::AlignRight | Qt::AlignVCenter, dinheiro(l.figura->valor));
                y += linha;
            }
            // The legend.
            caber(2 * altura);
            // Half a line of space and one line of legend, within the two lines just asked for.
            y += altura * 0.5;
            double x = inicio;
            for (int c = 0; c < 2; ++c) {
                const QRectF amostra(x, y + altura * 0.25, 4 * mm, altura * 0.5);
                p.fillRect(amostra, cores[c]);
                // Goes through nomeTipo so that the legend has the very words of the table's kind
                // column.
                const QString nome = nomeTipo(QString::fromLatin1(c == 0 ? "consumo" : "credito"));
                p.drawText(QRectF(x + 5 * mm, y, 80 * mm, altura), Qt::AlignLeft | Qt::AlignVCenter,
                           nome);
                x += 80 * mm;
            }
        }
        // Ended by hand because the destructor could not report a failure. The exception leaves
        // before the commit.
        if (!p.end())
            throw plat::Exception(QStringLiteral("Não foi possível desenhar %1.").arg(arquivo));
    }
    saida.commitOrRaise();
}
