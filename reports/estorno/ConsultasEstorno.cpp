/*
 * Assembles the SQL statements from resources compiled into the library. linhasConsulta reads a
 * statement and puts the block's lines in place of each marker line. Nothing is cached, so every
 * call reads the resources again.
 */
#include "reports/estorno/ConsultasEstorno.h"

#include "platform/app/Exceptions.h"

#include <QFile>
#include <QRegularExpression>

// Resources of a static library are registered by hand, once, outside any namespace.
static void registrarConsultas() {
    Q_INIT_RESOURCE(consultas_estorno);
}

namespace Estorno {

namespace {

QStringList linhasRecurso(const QString& arquivo) {
    static const bool registradas = (registrarConsultas(), true);
    Q_UNUSED(registradas);
    QFile recurso(QStringLiteral(":/estorno/sql/%1.sql").arg(arquivo));
    if (!recurso.open(QIODevice::ReadOnly))
        throw plat::Exception(
            QStringLiteral("A instrução %1 não está na biblioteca").arg(recurso.fileName()));
    QString texto = QString::fromUtf8(recurso.readAll());
    // Without this the split would end in an empty line, and the marker's comma would land there.
    if (texto.endsWith(QLatin1Char('\n')))
        texto.chop(1);
    return texto.split(QLatin1Char('\n'));
}

QStringList linhasBloco(const QString& nome) {
    const QStringList linhas = linhasRecurso(QStringLiteral("blocos/") + nome);
    if (linhas.join(QString()).trimmed().isEmpty())
        throw plat::Exception(QStringLiteral("O bloco %1 das instruções está vazio").arg(nome));
    return linhas;
}

} // namespace

// Blocks are not expanded in turn: a marker inside a block stays a plain SQL comment.
QStringList linhasConsulta(const char* consulta) {
    static const QRegularExpression marca(QStringLiteral("^-- @bloco ([a-z_]+)(,?)$"));
    QStringList linhas;
    for (const QString& linha : linhasRecurso(QString::fromLatin1(consulta))) {
        const QRegularExpressionMatch m = marca.match(linha);
        if (!m.hasMatch()) {
            linhas << linha;
            continue;
        }
        QStringList bloco = linhasBloco(m.captured(1));
        // A last line ")" becomes ")," here, so a block must not end in a "--" comment, which
        // would swallow the comma.
        bloco.last() += m.captured(2);
        linhas << bloco;
    }
    return linhas;
}

QStringList linhasNomesMeses() {
    return linhasBloco(QStringLiteral("nomes_meses"));
}

} // namespace Estorno
