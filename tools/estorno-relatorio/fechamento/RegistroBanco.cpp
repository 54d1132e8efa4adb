/*
 * Keeps the record of closes in PostgreSQL and the locks that stop two runs from closing the same
 * group's month. A new close reserves its groups, takes an id, and writes its record inside a
 * Transacao, so that the close, its figures and its documents appear together or not at all. The
 * native statements share one connection, which is what ties the locks and the transaction to the
 * same session. The remaining functions read the record back by group, by close or by folder.
 */
#include "tools/estorno-relatorio/fechamento/RegistroBanco.h"

#include "platform/db/DbError.h"
#include "platform/db/PgNative.h"
#include "platform/db/Query.h"
#include "reports/estorno/FechamentoEstorno.h"
#include "session/U_Datamodule_Library.h"
#include "tools/estorno-relatorio/Saida.h"

#include <QFile>
#include <libpq-fe.h>

using plat::report::Decimal;

namespace {

// Statements sent here must stay on this one connection: BEGIN, the inserts and COMMIT would
// otherwise belong to different sessions, and the advisory locks to yet another.
plat::db::PgConnection* conexao() {
    return plat::db::nativeConnection(DataModule_Library->Database1->connection());
}

plat::db::PgResultPtr exec(const QString& sql,
                           const std::vector<std::optional<QByteArray>>& valores = {}) {
    return plat::db::execParams(conexao(), sql, valores);
}

// Anything other than "credito" is stored as CONSUMO, so a third kind would need its own case
// here.
QByteArray tipoNoBanco(const QString& tipo) {
    return tipo == QLatin1String("credito") ? "CREDITO" : "CONSUMO";
}

// The group as the record keys it: its CNPJ, or its company when the CNPJ is empty.
QByteArray chaveDoGrupo(const Grupo& g) {
    return g.cnpj.isEmpty() ? "empresa " + QByteArray::number(g.codigo())
                            : "cnpj " + g.cnpj.toUtf8();
}

} // namespace

Transacao::Transacao() {
    exec(QStringLiteral("BEGIN"));
}

Transacao::~Transacao() {
    // Still true when commit was not called or when its COMMIT raised, so both paths roll back.
    if (m_aberta) {
        try {
            // An exception must not leave the destructor: it may be running while another one
            // unwinds the stack, and a second would end the program.
            exec(QStringLiteral("ROLLBACK"));
        } catch (const plat::Exception&) {
            // The connection is gone: so is the transaction.
        }
    }
}

void Transacao::commit() {
    exec(QStringLiteral("COMMIT"));
    // Cleared after COMMIT has returned, so that a failed COMMIT is still followed by the
    // ROLLBACK.
    m_aberta = false;
}

Anterior fechamentoVigente(const Estorno::Periodo& periodo, const Grupo& g) {
    plat::db::Query q(nullptr, QStringLiteral("Data_Base"));
    q.setSql(Estorno::sqlFechamentoVigente());
    q.paramByName(QStringLiteral("EMPRESA")).setAsInteger(g.codigo());
    q.paramByName(QStringLiteral("ANO")).setAsInteger(periodo.ano);
    q.paramByName(QStringLiteral("MES")).setAsInteger(periodo.numeroMes());
    q.paramByName(QStringLiteral("TIPO")).setAsString(QString());
    q.open();
    // The id stays 0 if the query returns no row, which is how callers see that the month has no
    // current close.
    Anterior a;
    for (q.first(); !q.eof(); q.next()) {
        // The close's own fields are set again from each row, so the last row's values stay; the
        // figures are kept apart by kind.
        a.id = q.fieldByName(QStringLiteral("ID")).asString().toLongLong();
        a.quando = q.fieldByName(QStringLiteral("QUANDO")).asString();
        a.usuario = q.fieldByName(QStringLiteral("USUARIO")).asString();
        a.pasta = q.fieldByName(QStringLiteral("PASTA")).asString();
        a.tipos[q.fieldByName(QStringLiteral("TIPO")).asString()] = {
            Decimal::parse(q.fieldByName(QStringLiteral("VALOR")).asString()),
            q.fieldByName(QStringLiteral("LINHAS")).asString().toLongLong(),
            q.fieldByName(QStringLiteral("SHA256")).asString().toLatin1()};
    }
    return a;
}

void reservarGrupos(const Estorno::Periodo& periodo, const std::vector<Grupo>& grupos) {
    // Year and month make one integer, the lock's first key: March 2024 gives 2024 * 100 + 3 =
    // 202403.
    const QByteArray mes = QByteArray::number(periodo.ano * 100 + periodo.numeroMes());
    for (const Grupo& g : grupos) {
        // The try form returns at once instead of waiting. The lock belongs to the session, not to
        // a transaction, so a later COMMIT or ROLLBACK does not release it. The hash comes back as
        // a second column because the search for the holder needs the same number.
        const auto r = exec(QStringLiteral("SELECT pg_try_advisory_lock(CAST($1 AS integer), "
                                           "hashtext($2)), hashtext($2)"),
                            {mes, chaveDoGrupo(g)});
        if (qstrcmp(PQgetvalue(r.get(), 0, 0), "t") == 0)
            continue;
        // pg_locks shows the two keys of such a lock as unsigned oids in classid and objid, while
        // hashtext gives a signed integer. The mask turns one into the other: -2 becomes
        // 4294967294. Without it a negative hash would match no lock. The LEFT JOIN keeps the
        // lock's row even when the session's activity is not found.
        const auto quem =
            exec(QStringLiteral("SELECT COALESCE(a.usename, ''), "
                                "COALESCE(to_char(a.backend_start, 'DD/MM/YYYY HH24:MI'), '') "
                                "FROM pg_locks l LEFT JOIN pg_stat_activity a ON a.pid = l.pid "
                                "WHERE l.locktype = 'advisory' AND l.granted "
                                "AND l.classid = CAST($1 AS oid) "
                                "AND l.objid = CAST(CAST($2 AS integer) AS bigint) & 4294967295 "
                                "LIMIT 1"),
                 {mes, QByteArray(PQgetvalue(r.get(), 0, 1))});
        QString detalhe;
        // The holder may have ended between the two statements; the message then goes out without
        // a name or time.
        if (PQntuples(quem.get()) > 0)
            detalhe = QStringLiteral(" por %1 desde %2")
                          .arg(QString::fromUtf8(PQgetvalue(quem.get(), 0, 0)),
                               QString::fromUtf8(PQgetvalue(quem.get(), 0, 1)));
        throw ErroDeArgumento(
            QStringLiteral("o mês %1 do grupo %2 está sendo fechado agora por outra execução%3; "
                           "espere que ela termine e confira com --conferir")
                .arg(periodo.texto(), descreverGrupo(g), detalhe));
    }
}

// A sequence is not rolled back, so the id of a close that fails is not handed out again and
// leaves a gap in the numbering. A folder marked with it cannot be mistaken for a later close's.
qint64 novoFechamento() {
    const auto r = exec(QStringLiteral(
        "SELECT nextval(pg_get_serial_sequence('brexo_fis.estorno_fechamento', 'id_fechamento'))"));
    return QByteArray(PQgetvalue(r.get(), 0, 0)).toLongLong();
}

void gravarRegistro(qint64 id, const Estorno::Periodo& periodo, const QString& pasta,
                    const std::vector<Grupo>& grupos,
                    const std::map<int, std::vector<Figura>>& figuras, bool refazer) {
    const QByteArray ano = QByteArray::number(periodo.ano);
    const QByteArray mes = QByteArray::number(periodo.numeroMes());
    const QByteArray idTexto = QByteArray::number(id);
    exec(QStringLiteral("INSERT INTO brexo_fis.estorno_fechamento (id_fechamento, ano, mes, pasta) "
                        "VALUES ($1, $2, $3, $4)"),
         {idTexto, ano, mes, QFile::encodeName(pasta)});
    // The old rows are marked replaced before the new ones go in: in the other order the group
    // would have two current closes for a moment, which the database refuses. A group with a CNPJ
    // is matched by it, whatever company code the old row had; the code counts when the CNPJ is
    // empty. Rows already replaced keep their first date.
    for (const Grupo& g : grupos) {
        if (refazer)
            exec(QStringLiteral("UPDATE brexo_fis.estorno_fechamento_grupo "
                                "SET substituido_em = LOCALTIMESTAMP(0) "
                                "WHERE ano = $1 AND mes = $2 AND cnpj = $3 "
                                "AND ($3 <> '' OR codigo_empresa = $4) "
                                "AND substituido_em IS NULL"),
                 {ano, mes, g.cnpj.toUtf8(), QByteArray::number(g.codigo())});
        // Each group must have an entry in figuras, even an empty one: at() raises
        // std::out_of_range for a missing code.
        for (const Figura& f : figuras.at(g.codigo())) {
            exec(QStringLiteral("INSERT INTO brexo_fis.estorno_fechamento_grupo (id_fechamento, "
                                "ano, mes, codigo_empresa, cnpj, empresas, tipo, valor, linhas, "
                                "sha256) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10)"),
                 {idTexto, ano, mes, QByteArray::number(g.codigo()), g.cnpj.toUtf8(),
                  g.listaEmpresas().toUtf8(), tipoNoBanco(f.tipo), f.valor.toString().toLatin1(),
                  QByteArray::number(f.linhas), f.sha256});
            // The documents in one statement: a month may hold many thousands.
            QByteArray linhas = documentosEmTexto(f.registro, f.tipo);
            // A Figura from lerRegistro has its documents either in this map or in the registro
            // text read above, so one of the two sources adds nothing. The seven fields must come
            // in the order documentosEmTexto gives them, since both feed the same statement.
            for (const auto& [chave, d] : f.documentos)
                linhas += d.id + '\t' + d.documento + '\t' + d.especie + '\t' + d.serie + '\t' +
                          d.parte.toString().toLatin1() + '\t' + QByteArray::number(d.linhas) +
                          '\t' + d.sha256 + '\n';
            if (linhas.isEmpty())
                continue;
            // The last LF goes, or string_to_array would return one more, empty element and the
            // statement would try to insert a row for it.
            linhas.chop(1);
            // unnest gives one row per line, and c holds the line's fields by position: c[1] is
            // the document's id, c[5] its part, c[7] its hash. A tab inside a field would shift
            // those after it.
            exec(QStringLiteral(
                     "INSERT INTO brexo_fis.estorno_fechamento_documento (id_fechamento, "
                     "codigo_empresa, tipo, id_nota_fiscal, documento, especie, serie, parte, "
                     "linhas, sha256) SELECT $1, $2, $3, CAST(c[1] AS numeric), c[2], c[3], c[4], "
                     "CAST(c[5] AS numeric), CAST(c[6] AS bigint), c[7] FROM (SELECT "
                     "string_to_array(l, E'\\t') AS c FROM unnest(string_to_array($4, E'\\n')) "
                     "AS l) linhas"),
                 {idTexto, QByteArray::number(g.codigo()), tipoNoBanco(f.tipo), linhas});
        }
    }
}

std::map<QByteArray, Documento> documentosRegistrados(qint64 id, const Grupo& g,
                                                      const QString& tipo) {
    const auto r =
        exec(QStringLiteral("SELECT CAST(id_nota_fiscal AS text), documento, especie, serie, "
                            "CAST(parte AS text), linhas, sha256 FROM "
                            "brexo_fis.estorno_fechamento_documento WHERE id_fechamento = $1 AND "
                            "codigo_empresa = $2 AND tipo = $3"),
             {QByteArray::number(id), QByteArray::number(g.codigo()), tipoNoBanco(tipo)});
    std::map<QByteArray, Documento> documentos;
    for (int i = 0; i < PQntuples(r.get()); ++i) {
        Documento d{PQgetvalue(r.get(), i, 0),
                    PQgetvalue(r.get(), i, 1),
                    PQgetvalue(r.get(), i, 2),
                    PQgetvalue(r.get(), i, 3),
                    Decimal::parse(QString::fromLatin1(PQgetvalue(r.get(), i, 4))),
                    QByteArray(PQgetvalue(r.get(), i, 5)).toLongLong(),
                    PQgetvalue(r.get(), i, 6)};
        // Keyed by chave() as lerRegistro keys its documents, so that a recorded map and a fresh
        // one can be compared key by key.
        documentos.emplace(d.chave(), d);
    }
    return documentos;
}

std::vector<qint64> fechamentosDaPasta(const QString& pasta) {
    // The folder is matched by the same encoded bytes gravarRegistro stores, so the path must be
    // spelled as it was then. A close counts while at least one of its groups has not been
    // replaced.
    const auto r = exec(QStringLiteral("SELECT f.id_fechamento FROM brexo_fis.estorno_fechamento f "
                                       "WHERE f.pasta = $1 AND EXISTS (SELECT 1 FROM "
                                       "brexo_fis.estorno_fechamento_grupo g WHERE "
                                       "g.id_fechamento = f.id_fechamento AND g.substituido_em IS "
                                       "NULL) ORDER BY 1"),
                        {QFile::encodeName(pasta)});
    std::vector<qint64> ids;
    for (int i = 0; i < PQntuples(r.get()); ++i)
        ids.push_back(QByteArray(PQgetvalue(r.get(), i, 0)).toLongLong());
    return ids;
}

QList<int> gruposRegistrados(qint64 id) {
    // A group has a row for each kind, hence the DISTINCT.
    const auto r = exec(QStringLiteral("SELECT DISTINCT CAST(codigo_empresa AS integer) FROM "
                                       "brexo_fis.estorno_fechamento_grupo WHERE id_fechamento = "
                                       "$1 AND substituido_em IS NULL ORDER BY 1"),
                        {QByteArray::number(id)});
    QList<int> codigos;
    for (int i = 0; i < PQntuples(r.get()); ++i)
        codigos << QByteArray(PQgetvalue(r.get(), i, 0)).toInt();
    return codigos;
}

QString usuarioDaSessao() {
    // session_user is the role that logged in; SET ROLE does not change it, as it would
    // current_user.
    const auto r = exec(QStringLiteral("SELECT session_user"));
    return QString::fromUtf8(PQgetvalue(r.get(), 0, 0));
}
