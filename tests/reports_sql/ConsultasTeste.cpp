#include "tests/reports_sql/ConsultasTeste.h"

#include "platform/db/Query.h"
#include "tests/support/SqlComValores.h"

#include <QDateTime>
#include <QFile>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

int Tabela::coluna(const QString& nome) const {
    const int i = colunas.indexOf(nome);
    if (i < 0)
        ADD_FAILURE() << "no column " << nome.toStdString();
    return i;
}

QString Tabela::valor(int linha, const QString& nomeColuna) const {
    const int c = coluna(nomeColuna);
    if (c < 0 || linha < 0 || linha >= linhas.size())
        return QStringLiteral("<absent>");
    return linhas[linha][c];
}

QList<int> Tabela::linhasCom(const QString& nomeColuna, const QString& v) const {
    QList<int> encontradas;
    const int c = coluna(nomeColuna);
    for (int i = 0; c >= 0 && i < linhas.size(); ++i)
        if (linhas[i][c] == v)
            encontradas << i;
    return encontradas;
}

QString numeroCanonico(const QString& texto) {
    static const QRegularExpression decimal(QStringLiteral("^-?[0-9]+(\\.[0-9]+)?$"));
    if (!decimal.match(texto).hasMatch())
        return texto;
    QString t = texto;
    if (t.contains(QLatin1Char('.'))) {
        while (t.endsWith(QLatin1Char('0')))
            t.chop(1);
        if (t.endsWith(QLatin1Char('.')))
            t.chop(1);
    }
    if (t == QLatin1String("-0"))
        t = QStringLiteral("0");
    return t;
}

void esperarLinha(const Tabela& t, int linha, const std::map<QString, QString>& esperado,
                  const std::string& contexto) {
    for (const auto& [coluna, valor] : esperado)
        EXPECT_EQ(numeroCanonico(t.valor(linha, coluna)).toStdString(),
                  numeroCanonico(valor).toStdString())
            << contexto << ", row " << linha << ", column " << coluna.toStdString();
}

ConsultasTeste::ConsultasTeste() {
    db.setDatabaseName(QStringLiteral("Data_Base"));
    db.attach(pg.handle());
}

ConsultasTeste::~ConsultasTeste() {
    db.close();
}

void ConsultasTeste::carregar(const QString& arquivo) const {
    QFile f(QStringLiteral(CONSULTAS_TESTE_DIR "/") + arquivo);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + arquivo.toStdString());
    admin(QString::fromUtf8(f.readAll()));
}

static QString texto(const QVariant& v) {
    if (v.isNull())
        return QStringLiteral("NULL");
    if (v.metaType().id() == QMetaType::QDateTime)
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return v.toString();
}

Tabela ConsultasTeste::executar(const QStringList& linhas, double empresa,
                                const std::optional<QString>& mes, double ano) const {
    plat::db::Query q(nullptr, QStringLiteral("Data_Base"));
    q.setSql(linhas);
    q.paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsFloat(empresa);
    q.paramByName(QStringLiteral("ANO")).setAsFloat(ano);
    if (mes)
        q.paramByName(QStringLiteral("MES")).setAsString(*mes);
    else
        q.paramByName(QStringLiteral("MES")).clear();
    if (q.paramNames().contains(QStringLiteral("APURACAO_MES")))
        q.paramByName(QStringLiteral("APURACAO_MES")).setAsString(QStringLiteral("00"));
    q.open();
    Tabela t;
    t.colunas = q.fieldNames();
    for (int r = 0; r < q.recordCount(); ++r) {
        QStringList linha;
        for (int c = 0; c < t.colunas.size(); ++c)
            linha << texto(q.valueAt(r, c));
        t.linhas << linha;
    }
    return t;
}

QStringList ConsultasTeste::colunasETipos(const Estorno::Relatorio& relatorio) const {
    // The statement as a view (parameters written in as the window's values) tells the
    // server's own names and types of its columns.
    const QString sql =
        sqlComValores(Estorno::linhasConsulta(relatorio.consulta).join(QLatin1Char('\n')),
                      {{QStringLiteral("CODIGO_EMPRESA"), QStringLiteral("1")},
                       {QStringLiteral("ANO"), QStringLiteral("2026")},
                       {QStringLiteral("MES"), QStringLiteral("'00'")},
                       {QStringLiteral("APURACAO_MES"), QStringLiteral("'00'")}});
    QSqlQuery q(pg.db());
    if (!q.exec(QStringLiteral("CREATE TEMP VIEW colunas_consulta AS ") + sql))
        throw std::runtime_error(q.lastError().text().toStdString());
    QStringList colunas;
    if (!q.exec(QStringLiteral(
            "SELECT attname || ' ' || format_type(atttypid, atttypmod) FROM pg_attribute "
            "WHERE attrelid = 'colunas_consulta'::regclass AND attnum > 0 ORDER BY attnum")))
        throw std::runtime_error(q.lastError().text().toStdString());
    while (q.next())
        colunas << q.value(0).toString();
    q.exec(QStringLiteral("DROP VIEW colunas_consulta"));
    return colunas;
}
