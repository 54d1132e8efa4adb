/*
 * Reads a spreadsheet and a CSV file into plain lists and compares them cell by cell. The
 * spreadsheet is parsed by a Python script run as a separate process, whose JSON output is turned
 * into sheets of typed cells. The CSV is split by a small parser here. Reading problems are thrown
 * as exceptions, while differences in content are returned as messages, so an empty result means
 * that the two agree.
 */
#include "tests/support/LeitorPlanilha.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <cmath>
#include <stdexcept>

QList<Folha> lerPlanilha(const QString& arquivo) {
    QProcess leitor;
    leitor.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral(ESTORNO_SOURCE_DIR "/tests/support/ler_planilha.py"), arquivo});
    // Waits up to 300000 ms, five minutes. waitForFinished also returns false if the process could
    // not start, so that case ends in the same exception.
    if (!leitor.waitForFinished(300000) || leitor.exitCode() != 0)
        throw std::runtime_error("the spreadsheet reader failed on " + arquivo.toStdString() +
                                 ": " + leitor.readAllStandardError().toStdString());
    QJsonParseError erro;
    const QJsonDocument doc = QJsonDocument::fromJson(leitor.readAllStandardOutput(), &erro);
    if (doc.isNull())
        throw std::runtime_error("the spreadsheet reader wrote no JSON: " +
                                 erro.errorString().toStdString());
    QList<Folha> folhas;
    for (const QJsonValue f : doc.object().value(QStringLiteral("folhas")).toArray()) {
        const QJsonObject o = f.toObject();
        Folha folha;
        folha.nome = o.value(QStringLiteral("nome")).toString();
        folha.congelado = o.value(QStringLiteral("congelado")).toString();
        folha.filtro = o.value(QStringLiteral("filtro")).toString();
        for (const QJsonValue l : o.value(QStringLiteral("linhas")).toArray()) {
            QList<Celula> linha;
            for (const QJsonValue c : l.toArray()) {
                Celula celula;
                // An entry that is not an array leaves the cell at its defaults, the same Celula{}
                // that diferencas uses for a cell missing from a short row.
                if (c.isArray()) {
                    const QJsonArray a = c.toArray();
                    // An entry is type, value, format. Only the first letter of the type is kept,
                    // so that text must not be empty.
                    celula.tipo = a.at(0).toString().at(0).toLatin1();
                    if (celula.tipo == 'n')
                        celula.numero = a.at(1).toDouble();
                    else if (celula.tipo == 'b')
                        celula.texto =
                            a.at(1).toBool() ? QStringLiteral("true") : QStringLiteral("false");
                    else
                        celula.texto = a.at(1).toString();
                    celula.formato = a.at(2).toString();
                }
                linha << celula;
            }
            folha.linhas << linha;
        }
        folhas << folha;
    }
    return folhas;
}

// Splits on commas and CR LF outside quotes. Inside quotes both are ordinary text and a doubled
// quote stands for one, so "a""b",c gives the fields a"b and c. A CR or LF on its own does not end
// a row; it stays in the field.
QList<QStringList> lerCsv(const QString& arquivo) {
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + arquivo.toStdString());
    const QString texto = QString::fromUtf8(f.readAll());
    QList<QStringList> linhas;
    QStringList linha;
    QString campo;
    bool aspas = false;
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const QChar c = texto[i];
        if (aspas) {
            if (c == u'"' && i + 1 < texto.size() && texto[i + 1] == u'"') {
                campo += c;
                ++i;
            } else if (c == u'"') {
                aspas = false;
            } else {
                campo += c;
            }
        } else if (c == u'"') {
            aspas = true;
        } else if (c == u',') {
            linha << campo;
            campo.clear();
        } else if (c == u'\r' && i + 1 < texto.size() && texto[i + 1] == u'\n') {
            linha << campo;
            campo.clear();
            linhas << linha;
            linha.clear();
            ++i;
        } else {
            campo += c;
        }
    }
    // Keeps a last row that has no line end. A file that ends in CR LF leaves both empty here, so
    // no blank row is added.
    if (!campo.isEmpty() || !linha.isEmpty())
        linhas << (linha << campo);
    return linhas;
}

QStringList diferencas(const Folha& folha, const QList<QStringList>& csv) {
    QStringList erros;
    if (folha.linhas.size() != csv.size())
        erros << QStringLiteral("%1 rows in the sheet, %2 in the CSV")
                     .arg(folha.linhas.size())
                     .arg(csv.size());
    static const QRegularExpression decimal(QStringLiteral("^-?[0-9]+(\\.[0-9]+)?$"));
    // Only rows present on both sides are compared; a differing count has already been reported
    // once above.
    for (qsizetype r = 0; r < std::min(folha.linhas.size(), csv.size()); ++r) {
        const QList<Celula>& linha = folha.linhas[r];
        for (qsizetype c = 0; c < csv[r].size(); ++c) {
            const QString esperado = csv[r][c];
            const Celula celula = c < linha.size() ? linha[c] : Celula{};
            const QString onde =
                QStringLiteral("row %1, column %2 (%3)").arg(r + 1).arg(c + 1).arg(csv[0].value(c));
            bool igual = false;
            switch (celula.tipo) {
            case 0:
                igual = esperado.isEmpty();
                break;
            case 'n':
                igual = decimal.match(esperado).hasMatch() &&
                        std::abs(celula.numero - esperado.toDouble()) <=
                            1e-15 * std::abs(esperado.toDouble());
                break;
            default:
                igual = celula.texto == esperado;
                break;
            }
            if (!igual)
                erros << QStringLiteral("%1: sheet %2 \"%3\", CSV \"%4\"")
                             .arg(onde, QString(QLatin1Char(celula.tipo ? celula.tipo : '-')),
                                  celula.tipo == 'n' ? QString::number(celula.numero, 'g', 17)
                                                     : celula.texto,
                                  esperado);
            // Stops after more than 20 messages, so that one shifted column does not flood the
            // test output.
            if (erros.size() > 20)
                return erros;
        }
        // Cells to the right of the CSV's last column count as errors only if they have a type;
        // empty ones are ignored.
        for (qsizetype c = csv[r].size(); c < linha.size(); ++c)
            if (linha[c].tipo)
                erros << QStringLiteral("row %1: a cell beyond the CSV's columns").arg(r + 1);
    }
    return erros;
}
