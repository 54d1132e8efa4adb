/*
 * Runs child programs to a result, polls conditions and holds superuser connections. rodarPrograma
 * reports failures in Resultado rather than throwing, whereas Administrador throws on connection
 * and SQL errors.
 */
#include "tests/support/Programas.h"

#include "tests/support/PgTestDatabase.h"

#include <QDeadlineTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <atomic>
#include <stdexcept>

Resultado rodarPrograma(const QString& programa, const QStringList& args,
                        const Execucao& execucao) {
    QProcess p;
    p.setProcessEnvironment(execucao.ambiente);
    if (!execucao.pasta.isEmpty())
        p.setWorkingDirectory(execucao.pasta);
    // Qt calls this between fork and exec, so it should keep to async-signal-safe functions.
    if (execucao.noFilho)
        p.setChildProcessModifier(execucao.noFilho);
    p.start(programa, args);
    Resultado r;
    if (!p.waitForStarted(30000)) {
        r.caiu = true;
        r.erro = p.errorString();
        return r;
    }
    // Runs in the calling thread before the deadline starts, so time spent here is not counted in
    // prazoMs.
    if (execucao.durante)
        execucao.durante(p);
    r.terminou = p.waitForFinished(execucao.prazoMs);
    if (!r.terminou) {
        p.kill();
        p.waitForFinished(10000);
    }
    // A program killed at the deadline also counts as a crash: terminou is false, caiu true and
    // codigo -1.
    r.caiu = p.exitStatus() == QProcess::CrashExit;
    r.codigo = r.caiu ? -1 : p.exitCode();
    r.saidaBruta = p.readAllStandardOutput();
    r.saida = QString::fromUtf8(r.saidaBruta);
    r.erro = QString::fromUtf8(p.readAllStandardError());
    return r;
}

bool esperarAte(const std::function<bool()>& condicao, int prazoMs) {
    QDeadlineTimer prazo(prazoMs);
    for (;;) {
        // Checked before the deadline, so even a prazoMs of 0 gives the condition one look.
        if (condicao())
            return true;
        if (prazo.hasExpired())
            return false;
        QThread::msleep(50);
    }
}

Administrador::Administrador(const QString& banco) {
    static std::atomic<int> proximo{0};
    m_nome = QStringLiteral("administrador-%1").arg(proximo++);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_nome);
    db.setHostName(PgTestDatabase::host());
    db.setPort(PgTestDatabase::port());
    db.setUserName(QStringLiteral("postgres"));
    db.setDatabaseName(banco);
    if (!db.open())
        throw std::runtime_error(db.lastError().text().toStdString());
}

Administrador::~Administrador() {
    QSqlDatabase::database(m_nome, false).close();
    QSqlDatabase::removeDatabase(m_nome);
}

QString Administrador::exec(const QString& sql) const {
    // Calls share one connection, so a BEGIN in one call keeps its locks until a later COMMIT or
    // ROLLBACK, or until the object is destroyed.
    QSqlQuery q(QSqlDatabase::database(m_nome, false));
    if (!q.exec(sql))
        throw std::runtime_error(q.lastError().text().toStdString());
    return q.next() ? q.value(0).toString() : QString();
}
