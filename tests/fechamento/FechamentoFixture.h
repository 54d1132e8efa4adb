#pragma once
// The month close's tests share this: a test database with a small demo, the batch tool run
// with the connection's settings, a hot standby, and what they look at in a closed month.
#include "tests/support/PgTestDatabase.h"
#include "tests/support/Programas.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>
#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>

namespace fechamento_teste {

// The standard output of a command (its exit code in *codigo).
inline QString saidaDe(const QString& programa, const QStringList& args,
                       const QString& pasta = QString(), int* codigo = nullptr) {
    Execucao e;
    e.pasta = pasta;
    e.prazoMs = 60000;
    const Resultado r = ::rodarPrograma(programa, args, e);
    if (codigo)
        *codigo = r.codigo;
    return r.saida;
}

inline QString textoDoPdf(const QString& arquivo) {
    return saidaDe(QStringLiteral("pdftotext"),
                   {QStringLiteral("-layout"), arquivo, QStringLiteral("-")});
}

// Waits until a statement of this test's database waits for the lock the administrator holds
// on the own-consumption rule table; false after a minute. Another test's database, made from
// the same template, has the table under the same number: only this one counts.
inline bool esperarTrava(const Administrador& admin) {
    return esperarAte([&] {
        return !admin
                    .exec(
                        QStringLiteral("SELECT pid FROM pg_locks WHERE NOT granted AND relation = "
                                       "'brexo_fis.estorno_consumo_proprio'::regclass AND "
                                       "database = (SELECT oid FROM pg_database WHERE datname "
                                       "= current_database()) LIMIT 1"))
                    .isEmpty();
    });
}

// A hot standby of the test server on the loopback: a second private server made with
// pg_basebackup -R, streaming from the first. Stopped and removed at the end.
class Replica {
public:
    explicit Replica(int porta) : m_porta(porta) {
        QByteArray modelo =
            QDir::temp().filePath(QStringLiteral("estorno-replica-XXXXXX")).toLocal8Bit();
        if (!::mkdtemp(modelo.data()))
            throw std::runtime_error("mkdtemp");
        m_pasta = QString::fromLocal8Bit(modelo);
        shell(QStringLiteral(
            "set -e; D=\"$1\"; P=\"$2\"; B=/usr/lib/postgresql/15/bin\n"
            "pg() { if [ \"$(id -u)\" = 0 ]; then runuser -u postgres -- \"$@\"; else \"$@\"; fi; "
            "}\n"
            "chmod 755 \"$D\"; if [ \"$(id -u)\" = 0 ]; then chown postgres: \"$D\"; fi\n"
            "pg \"$B/pg_basebackup\" -D \"$D/data\" -R -c fast -X stream -h \"$PGHOST\" -p "
            "\"$PGPORT\" -U "
            "postgres\n"
            "pg mkdir -p \"$D/sock\"\n"
            "pg \"$B/pg_ctl\" -D \"$D/data\" -l \"$D/server.log\" -w -s -o \"-k $D/sock -c "
            "listen_addresses='' -p $P -c hot_standby=on -c max_connections=200\" start || "
            "{ cat \"$D/server.log\"; exit 1; }\n"));
        m_iniciada = true;
    }
    ~Replica() {
        if (m_iniciada)
            shell(QStringLiteral("B=/usr/lib/postgresql/15/bin; D=\"$1\"\n"
                                 "pg() { if [ \"$(id -u)\" = 0 ]; then runuser -u postgres -- "
                                 "\"$@\"; else \"$@\"; fi; }\n"
                                 "pg \"$B/pg_ctl\" -D \"$D/data\" -m immediate -w -s stop"),
                  false);
        QDir(m_pasta).removeRecursively();
    }
    QString socket() const { return m_pasta + QStringLiteral("/sock"); }
    int porta() const { return m_porta; }
    // The first value of a statement on the standby, as the superuser.
    QString valor(const QString& banco, const QString& sql) const {
        QProcess p;
        p.start(QStringLiteral("psql"),
                {QStringLiteral("-X"), QStringLiteral("-Atq"), QStringLiteral("-h"), socket(),
                 QStringLiteral("-p"), QString::number(m_porta), QStringLiteral("-U"),
                 QStringLiteral("postgres"), QStringLiteral("-d"), banco, QStringLiteral("-c"),
                 sql});
        p.waitForFinished(60000);
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }

private:
    void shell(const QString& script, bool exigir = true) const {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral("bash"), {QStringLiteral("-c"), script, QStringLiteral("replica"),
                                         m_pasta, QString::number(m_porta)});
        const bool terminou = p.waitForFinished(240000);
        if (exigir && (!terminou || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0))
            throw std::runtime_error("standby: " + p.readAll().toStdString());
    }
    QString m_pasta;
    int m_porta;
    bool m_iniciada = false;
};

class FechamentoLote : public ::testing::Test {
protected:
    static inline PgTestDatabase* pg = nullptr;
    QTemporaryDir dir;
    QProcessEnvironment mais; // besides the connection's settings

    static void SetUpTestSuite() {
        pg = new PgTestDatabase;
        pg->execAdmin(QStringLiteral("CALL brexo_demo.gerar(600)"));
    }
    static void TearDownTestSuite() {
        delete pg;
        pg = nullptr;
    }

    QProcessEnvironment ambiente() {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ESTORNO_SERVER_NAME"), pg->serverName());
        env.insert(QStringLiteral("ESTORNO_USER_NAME"), QStringLiteral("brexo_app"));
        // an installation file of its own, empty: the settings come from the environment
        const QString ini = dir.filePath(QStringLiteral("estorno.ini"));
        if (QFile f(ini); !f.exists() && f.open(QIODevice::WriteOnly))
            f.write("[database]\n");
        env.insert(QStringLiteral("ESTORNO_CONFIG"), ini);
        for (const QString& nome : mais.keys())
            env.insert(nome, mais.value(nome));
        return env;
    }

    Resultado rodar(const QStringList& args, const std::function<void(QProcess&)>& durante = {}) {
        Execucao e;
        e.ambiente = ambiente();
        e.durante = durante;
        return ::rodarPrograma(QStringLiteral(ESTORNO_BATCH_PATH), args, e);
    }

    // Current record rows of a month of 2026 (all groups and kinds).
    static int registrosVigentes(const char* mes) {
        return pg
            ->scalarAdmin(QStringLiteral("SELECT count(*) FROM brexo_fis.estorno_fechamento_grupo "
                                         "WHERE ano = 2026 AND mes = %1 AND substituido_em IS NULL")
                              .arg(QString::fromLatin1(mes)))
            .toInt();
    }

    QString pasta(const char* nome) const { return dir.filePath(QString::fromLatin1(nome)); }

    static QStringList fechar(const QString& raiz, const QString& mes,
                              const QStringList& mais = {}) {
        return QStringList{"--fechamento", "--ano", "2026", "--mes", mes, "--pasta", raiz} + mais;
    }

    static QByteArray conteudo(const QString& arquivo) {
        QFile f(arquivo);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // sha256sum -c in the month's folder: exit 0 and every file OK.
    static void manifestoConfere(const QString& pastaMes) {
        int codigo = -1;
        const QString saida =
            saidaDe(QStringLiteral("sha256sum"),
                    {QStringLiteral("-c"), QStringLiteral("manifesto.sha256")}, pastaMes, &codigo);
        EXPECT_EQ(codigo, 0) << saida.toStdString();
        EXPECT_FALSE(saida.contains(QStringLiteral("FAILED"))) << saida.toStdString();
    }

    // Every entry under a folder, relative to it, hidden ones included.
    static QStringList tudoEm(const QString& raiz) {
        QStringList nomes;
        QDirIterator it(raiz, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            nomes << QDir(raiz).relativeFilePath(it.next());
        nomes.sort();
        return nomes;
    }
};

} // namespace fechamento_teste
