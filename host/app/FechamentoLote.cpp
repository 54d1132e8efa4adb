/*
 * Closes a month of ICMS reversal reports by CNPJ group, and later checks the closed month against
 * its record. The parent process lists the groups and starts this same program once per group and
 * kind; each child computes its figures, writes the reports when closing, and leaves a
 * tab-separated record file that the parent reads back. A close then adds the summaries and the
 * manifest and puts folder and database rows in place together. A check compares values, hashes
 * and documents. Queries go through the global data module, so abrirModulo must come first in each
 * process.
 */
#include "host/app/FechamentoLote.h"

#include "host/app/AcompanhamentoLote.h"
#include "host/app/SaidasLote.h"
#include "platform/app/Exceptions.h"
#include "platform/db/ConnectionSettings.h"
#include "platform/db/DbError.h"
#include "platform/db/PgNative.h"
#include "platform/db/Query.h"
#include "platform/report/Decimal.h"
#include "platform/report/OutputFile.h"
#include "reports/estorno/AjusteE111.h"
#include "reports/estorno/ConsultasEstorno.h"
#include "reports/estorno/LayoutsEstorno.h"
#include "reports/estorno/ListasEstorno.h"
#include "session/DireitoEmpresa.h"
#include "session/U_Datamodule_Library.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QLocale>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <libpq-fe.h>
#include <map>
#include <memory>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// POSIX leaves this declaration to the program; iniciar copies the list to build a child's
// environment.
extern char** environ;

using plat::report::Decimal;

namespace {

// The exit codes of parent and children alike: rodar passes a child's 2 or 3 on and turns other
// failures into 1. Mudou comes only from conferir.
enum Saida { Ok = 0, ErroBanco = 1, ErroArgumentos = 2, SemDados = 3, Mudou = 4 };

// These words serve as --tipo values, in the record files and in file names. Their order matters
// too: the chart's legend pairs kTipos[c] with cores[c].
const char* const kTipos[] = {"consumo", "credito"};

// The prefix is the one rodar strips from a child's messages before printing them again through
// this function, so it must stay the same in both places.
void erro(const QString& texto) {
    std::fprintf(stderr, "estorno-relatorio: %s\n", qPrintable(texto));
}

// ------------------------------------------------------------------- arguments and groups

struct Periodo {
    int ano = 0;
    QString mes; // "01" to "12"
    QString texto() const { return QStringLiteral("%1/%2").arg(mes).arg(ano, 4, 10, QChar(u'0')); }
    // Year first, so that folders sort by date: month 3 of 2026 is "2026-03" here and "03/2026" in
    // texto.
    QString pasta() const { return QStringLiteral("%1-%2").arg(ano, 4, 10, QChar(u'0')).arg(mes); }
};

// Raises the message of a bad argument, for exit 2.
struct ErroDeArgumento : plat::Exception {
    using plat::Exception::Exception;
};

Periodo lerPeriodo(const QCommandLineParser& args) {
    bool ok = false;
    Periodo p;
    p.ano = args.value(QStringLiteral("ano")).toInt(&ok);
    // isSet is false for a value that comes only from an option's default, so the year must really
    // be given on the command line.
    if (!args.isSet(QStringLiteral("ano")) || !ok || p.ano < 1 || p.ano > 9999)
        throw ErroDeArgumento(QStringLiteral("--ano deve ser um ano, como 2026"));
    p.mes = args.value(QStringLiteral("mes")).trimmed();
    // "3" is taken as "03". The digit test that follows refuses texts such as "+3", which toInt
    // alone would accept, and the range test refuses "13" or "00".
    if (p.mes.size() == 1)
        p.mes.prepend(u'0');
    const bool digitos = p.mes.size() == 2 && p.mes[0].isDigit() && p.mes[1].isDigit();
    const int n = p.mes.toInt(&ok);
    if (!args.isSet(QStringLiteral("mes")) || !digitos || !ok || n < 1 || n > 12)
        throw ErroDeArgumento(QStringLiteral("--mes deve ser um mês de 01 a 12: o fechamento é "
                                             "mensal"));
    return p;
}

// An empty result means the option was not given, which gruposDoUsuario takes as every visible
// company. An option given with an empty value is an error, as its single empty part is not a
// number. Repeats are dropped and the codes sorted, so "3,1,3" gives 1 and 3.
QList<int> lerEmpresas(const QCommandLineParser& args) {
    QList<int> empresas;
    if (!args.isSet(QStringLiteral("empresas")))
        return empresas;
    for (const QString& parte : args.value(QStringLiteral("empresas")).split(u',')) {
        bool ok = false;
        const int e = parte.trimmed().toInt(&ok);
        if (!ok || e < 0)
            throw ErroDeArgumento(QStringLiteral("--empresas deve ser uma lista de códigos de "
                                                 "empresa separados por vírgula, como 1,3"));
        if (!empresas.contains(e))
            empresas.append(e);
    }
    std::sort(empresas.begin(), empresas.end());
    return empresas;
}

// Companies with the same trimmed CNPJ, run once as the lowest code; an empty CNPJ is a
// group of its own.
struct Grupo {
    QString cnpj; // trimmed, as stored
    QList<int> empresas;
    // The group runs, and is recorded, under the first code of its list, so the list must not be
    // empty and must keep its lowest code in front.
    int codigo() const { return empresas.first(); }
    // Keeps the digits only, since a CNPJ may be stored with "/" and dots: "11.222.333/0001-81"
    // gives "11222333000181". Without digits, company 7 gives "empresa-7". The name is used for
    // the folder, the record files and the progress line.
    QString pasta() const {
        QString digitos;
        for (QChar c : cnpj)
            if (c.isDigit())
                digitos += c;
        return digitos.isEmpty() ? QStringLiteral("empresa-%1").arg(codigo()) : digitos;
    }
    QString listaEmpresas() const {
        QStringList t;
        for (int e : empresas)
            t << QString::number(e);
        return t.join(u',');
    }
};

// The caller owns the module, while the global pointer only refers to it. Everything that calls
// conexao needs the returned pointer kept alive, which is why the callers hold it in a local to
// the end.
std::unique_ptr<TDataModule_Library> abrirModulo() {
    plat::db::ConnectionSettings::load(QStringLiteral("estorno")).requireOrRaise();
    auto modulo = std::make_unique<TDataModule_Library>();
    DataModule_Library = modulo.get();
    modulo->Database1->open();
    return modulo;
}

// Reads the global module at each call, so it works only after abrirModulo.
plat::db::PgConnection* conexao() {
    return plat::db::nativeConnection(DataModule_Library->Database1->connection());
}

// The groups of the companies asked for (each through the rights gate), or of every company
// the user may see.
std::vector<Grupo> gruposDoUsuario(const QCommandLineParser& args) {
    // With an explicit list, the first company the user may not see refuses the whole request with
    // exit 2, rather than dropping that company and going on.
    QList<int> empresas = lerEmpresas(args);
    if (empresas.isEmpty()) {
        empresas = DireitoEmpresa::visiveis();
        if (empresas.isEmpty())
            throw ErroDeArgumento(QStringLiteral("o usuário não pode ver nenhuma empresa"));
    } else {
        for (int e : empresas) {
            try {
                DireitoEmpresa::exigirVisivel(e);
            } catch (const DireitoEmpresa::SemPermissao& s) {
                throw ErroDeArgumento(s.message());
            }
        }
    }
    // Companies 1 and 3 with one CNPJ and company 2 with none give the groups {1,3} and {2}.
    std::map<QString, Grupo> porCnpj;
    std::vector<Grupo> grupos;
    for (int e : empresas) {
        plat::db::Query q(nullptr, QStringLiteral("Data_Base"));
        q.setSql({QStringLiteral("SELECT COALESCE(TRIM(cgc), '') AS \"CNPJ\" FROM "
                                 "brexo_fis.empresa WHERE codigo_empresa = CAST(:E AS numeric)")});
        q.paramByName(QStringLiteral("E")).setAsInteger(e);
        q.open();
        const QString cnpj = q.fieldByName(QStringLiteral("CNPJ")).asString();
        // Goes straight to the result and not into the map, where all companies without a CNPJ
        // would fall under one empty key and be merged.
        if (cnpj.isEmpty()) {
            grupos.push_back({QString(), {e}});
            continue;
        }
        // The first company with this CNPJ creates the entry and later ones join it, in the order
        // of the list, so the first code stays in front.
        Grupo& g = porCnpj[cnpj];
        g.cnpj = cnpj;
        g.empresas.append(e);
    }
    for (auto& [cnpj, g] : porCnpj)
        grupos.push_back(g);
    // The map yields its groups by CNPJ and the ones without CNPJ were added before them; sorting
    // by code gives the order used for the tasks and the summaries.
    std::sort(grupos.begin(), grupos.end(),
              [](const Grupo& a, const Grupo& b) { return a.codigo() < b.codigo(); });
    return grupos;
}

// ------------------------------------------------------------------- the record of a group

QByteArray limpo(const char* texto, int tamanho) {
    // Tab and line breaks part fields and lines in the record file and in the bulk insert, so each
    // becomes a space here. It is applied to the values that identify a document and to its part;
    // the hashes take the server's text untouched.
    QByteArray t(texto, tamanho);
    t.replace('\t', ' ').replace('\n', ' ').replace('\r', ' ');
    return t;
}

// A document of a group's month as recorded: its part and the SHA-256 of its own rows.
struct Documento {
    QByteArray id, documento, especie, serie;
    // The sum of one value column over the document's rows, chosen by kind in Registro::preparar.
    Decimal parte;
    qint64 linhas = 0;
    QByteArray sha256;
    // Identifies a document in the child, in the record file and in what is read back from the
    // database, so all three must fill the four fields alike. The fields hold no tab of their own,
    // so the joined key cannot be read in two ways.
    QByteArray chave() const { return id + '\t' + documento + '\t' + especie + '\t' + serie; }
};

// The month's analytic rows of a group and kind in canonical form (each column as the
// server's text, tab between columns, \N for null, LF after the row, in the report's
// order), their SHA-256, and each document's part.
class Registro {
public:
    explicit Registro(bool credito) : m_credito(credito) {}

    // Takes the current row of q. Each row goes into two hashes: the month's, over all columns,
    // and its document's, without the figures of the month. Both depend on the order of the rows,
    // so the query must return them in a fixed order for two runs to agree.
    void linha(const plat::db::Query& q) {
        // The columns are looked up once, on the first row, and their positions hold for all later
        // rows; a Registro therefore serves a single query.
        if (m_colunas < 0)
            preparar(q);
        m_linha.clear();
        m_linhaDocumento.clear();
        for (int c = 0; c < m_colunas; ++c) {
            if (c > 0)
                m_linha += '\t';
            // Marks where this column's text begins in the line, so that the same bytes, or the
            // null mark, can be copied to the document's line: after "A" and a tab, the second
            // column begins at 2.
            const qsizetype inicio = m_linha.size();
            const char* texto = nullptr;
            int tamanho = 0;
            // A null is written as \N, so that a value changing between null and empty text
            // changes the hash.
            if (q.rawValue(c, texto, tamanho))
                m_linha.append(texto, tamanho);
            else
                m_linha += "\\N";
            if (m_doDocumento[size_t(c)]) {
                m_linhaDocumento += QByteArrayView(m_linha).sliced(inicio);
                m_linhaDocumento += '\t';
            }
        }
        m_linha += '\n';
        m_linhaDocumento += '\n';
        m_total.addData(m_linha);
        ++m_linhas;
        // A column the query lacks (index -1) and a null both give an empty text instead of an
        // error.
        const auto campo = [&](int c) {
            const char* texto = nullptr;
            int tamanho = 0;
            return c >= 0 && q.rawValue(c, texto, tamanho) ? limpo(texto, tamanho) : QByteArray();
        };
        Documento chave{campo(m_id), campo(m_documento), campo(m_especie), campo(m_serie), {}, 0,
                        {}};
        // The lookup creates an empty entry for a document not seen before, recognised by its null
        // hash; its identity is then copied from this first row. Rows of one document need not be
        // next to each other.
        Aberto& d = m_documentos[chave.chave()];
        if (!d.hash) {
            d.documento = chave;
            d.hash = std::make_unique<QCryptographicHash>(QCryptographicHash::Sha256);
        }
        const QByteArray parte = campo(m_parte);
        // A null part adds nothing to the sum, yet the row still counts and enters the hash.
        if (!parte.isEmpty())
            d.documento.parte += Decimal::parse(QString::fromLatin1(parte));
        ++d.documento.linhas;
        d.hash->addData(m_linhaDocumento);
    }

    qint64 linhas() const { return m_linhas; }
    // For a month without rows this is the SHA-256 of empty input, not an empty text.
    QByteArray sha256() const { return m_total.result().toHex(); }
    // Finishes each document's hash into hex text and returns plain copies, since an open hash
    // cannot be copied. Called once the last row has been read.
    std::map<QByteArray, Documento> documentos() const {
        std::map<QByteArray, Documento> feitos;
        for (const auto& [chave, aberto] : m_documentos) {
            Documento d = aberto.documento;
            d.sha256 = aberto.hash->result().toHex();
            feitos.emplace(chave, d);
        }
        return feitos;
    }

private:
    // A document still being read. The hash sits behind a pointer because QCryptographicHash
    // cannot be copied, and a null pointer tells a new entry from a known one.
    struct Aberto {
        Documento documento;
        std::unique_ptr<QCryptographicHash> hash;
    };
    void preparar(const plat::db::Query& q) {
        // Setting the column count also marks the layout as known, as linha tests it for a
        // negative value.
        m_colunas = q.fieldCount();
        const QStringList nomes = q.fieldNames();
        // The month's figures repeat on every line: a document's own fingerprint leaves them
        // out, so that a change names the documents that changed, not every one of the month.
        static const QStringList doMes{QStringLiteral("CREDITO"),
                                       QStringLiteral("FATOR"),
                                       QStringLiteral("ICMS_ESTORNAR"),
                                       QStringLiteral("ESCRITURADO"),
                                       QStringLiteral("DEVOLUCAO"),
                                       QStringLiteral("CREDITO_APROPRIADO"),
                                       QStringLiteral("SAIDA_BENEFICIADAS"),
                                       QStringLiteral("MEDIA_SAIDAS"),
                                       QStringLiteral("SAIDA_SEM_RETORNO"),
                                       QStringLiteral("MEDIA_SEM_RETORNO")};
        // One flag per column, by position: true when the column enters the document's hash.
        m_doDocumento.clear();
        for (const QString& nome : nomes)
            m_doDocumento.push_back(!doMes.contains(nome));
        // indexOf gives -1 for a column the query does not have, which linha reads as empty.
        m_id = int(nomes.indexOf(QStringLiteral("ID_NOTA_FISCAL")));
        m_documento = int(nomes.indexOf(QStringLiteral("DOCUMENTO")));
        m_especie = int(nomes.indexOf(QStringLiteral("ESPECIE")));
        m_serie = int(nomes.indexOf(QStringLiteral("SERIE")));
        // The credit kind sums VALOR_ICMS_ESTORNAR and the other kind VALOR_ICMS, as the
        // documents' parts.
        m_parte = int(nomes.indexOf(m_credito ? QStringLiteral("VALOR_ICMS_ESTORNAR")
                                              : QStringLiteral("VALOR_ICMS")));
    }

    bool m_credito;
    int m_colunas = -1;
    int m_id = -1, m_documento = -1, m_especie = -1, m_serie = -1, m_parte = -1;
    QCryptographicHash m_total{QCryptographicHash::Sha256};
    qint64 m_linhas = 0;
    QByteArray m_linha;
    QByteArray m_linhaDocumento;
    std::vector<bool> m_doDocumento;
    std::map<QByteArray, Aberto> m_documentos;
};

// What a group's run hands the close, per kind.
struct Figura {
    QString tipo; // "consumo" or "credito"
    // Comes from estornoDoMes, computed apart from the rows; it is not added up from the
    // documents' parts.
    Decimal valor;
    qint64 linhas = 0;
    QByteArray sha256;
    QString e111; // the file, relative to the month's folder
    QString observacao;
    std::map<QByteArray, Documento> documentos;
};

// Works on its own copy of the fields and replaces tab and line breaks by spaces, so that a text
// such as an observation cannot add a field or a line to the record.
QByteArray tsv(QStringList campos) {
    for (QString& c : campos)
        c.replace(u'\t', u' ').replace(u'\n', u' ').replace(u'\r', u' ');
    return campos.join(u'\t').toUtf8() + '\n';
}

// Reads what grupo wrote: a G line opens a kind's figures and the D lines after it are its
// documents. Fields are taken by position, so writer and reader must change together. Empty fields
// survive the split, so a G line without E111 or observation still has its 7 fields. Lines of
// another form, or a D line before any G, are passed over.
std::vector<Figura> lerRegistro(const QString& arquivo) {
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly))
        throw plat::Exception(
            QStringLiteral("O registro do grupo \"%1\" não pôde ser lido.").arg(arquivo));
    std::vector<Figura> figuras;
    while (!f.atEnd()) {
        QByteArray linha = f.readLine();
        if (linha.endsWith('\n'))
            linha.chop(1);
        const QList<QByteArray> c = linha.split('\t');
        if (c.value(0) == "G" && c.size() >= 7) {
            Figura fig;
            fig.tipo = QString::fromUtf8(c[1]);
            fig.valor = Decimal::parse(QString::fromLatin1(c[2]));
            fig.linhas = c[3].toLongLong();
            fig.sha256 = c[4];
            fig.e111 = QString::fromUtf8(c[5]);
            fig.observacao = QString::fromUtf8(c[6]);
            figuras.push_back(fig);
        } else if (c.value(0) == "D" && c.size() >= 9 && !figuras.empty()) {
            // Field 1, the kind, is skipped, since the preceding G line already gives it.
            Documento d{c[2],
                        c[3],
                        c[4],
                        c[5],
                        Decimal::parse(QString::fromLatin1(c[6])),
                        c[7].toLongLong(),
                        c[8]};
            figuras.back().documentos.emplace(d.chave(), d);
        }
    }
    return figuras;
}

// ------------------------------------------------------------------- reading from a standby

// Waits until the server read from has replayed the primary's position taken at the start
// of the run, so that its figures are never older than the run.
void esperarReplica(const QString& posicao) {
    const auto settings = plat::db::ConnectionSettings::load(QStringLiteral("estorno"));
    const int segundos = settings.readWaitSeconds;
    // Widened to 64 bits before the multiplication, so a long wait in seconds does not overflow as
    // milliseconds.
    QDeadlineTimer prazo(qint64(segundos) * 1000);
    for (;;) {
        // Raises when the run was interrupted, so the wait can be ended at each turn and not only
        // at its deadline.
        AcompanhamentoLote::verificar();
        // Three answers from one query: whether the server is a standby, whether it has reached
        // the position, and how far it got, for the message. A null replay position counts as not
        // reached.
        const auto r = plat::db::execParams(
            conexao(),
            QStringLiteral("SELECT pg_is_in_recovery(), "
                           "COALESCE(pg_last_wal_replay_lsn() >= CAST($1 AS pg_lsn), false), "
                           "COALESCE(CAST(pg_last_wal_replay_lsn() AS text), '')"),
            {posicao.toUtf8()});
        const bool emEspera = qstrcmp(PQgetvalue(r.get(), 0, 0), "t") == 0;
        // A server that is not a standby (one promoted since) is as current as the primary.
        if (!emEspera || qstrcmp(PQgetvalue(r.get(), 0, 1), "t") == 0)
            return;
        // Tested after the query, so even a wait of 0 seconds asks the server once.
        if (prazo.hasExpired())
            throw plat::Exception(
                QStringLiteral("o servidor de leitura está atrasado: em %1 s não reproduziu o "
                               "servidor principal até a posição %2 do início do fechamento "
                               "(está em %3). Nada foi gravado; tente de novo quando ele "
                               "alcançar o principal, ou aumente ESTORNO_ESPERA_LEITURA.")
                    .arg(segundos)
                    .arg(posicao, QString::fromUtf8(PQgetvalue(r.get(), 0, 2))));
        // Asks about ten times a second, which keeps the delay after catching up short without a
        // busy loop.
        QThread::msleep(100);
    }
}

// ------------------------------------------------------------------- the groups in parallel

// Each group runs in a process of its own: the batch tool on one connection, set up as a
// single run sets its session, so N of them are N connections. Ctrl+C reaches them from the
// terminal; SIGTERM to this process is passed on. Their messages go to a file each, shown
// when one fails.
class Execucao {
public:
    struct Tarefa {
        QString grupo; // the group's folder name, for the progress
        QString nome;  // the group's and the kind's
        QStringList argumentos;
        // Above 0 only while the process runs, and back to 0 once it has been waited for. Together
        // with codigo, which stays -1 until the end, it tells waiting, running and finished tasks
        // apart.
        pid_t pid = 0;
        int codigo = -1;
        QString erros;
    };

    Execucao(const QString& pastaErros, const QByteArray& servidorLeitura)
        : m_pastaErros(pastaErros), m_servidorLeitura(servidorLeitura),
          m_terminal(isatty(STDERR_FILENO)) {}

    // Runs every task, at most paralelo at once; stops at the first failure or signal.
    // Returns 0, or the exit code to leave with.
    int rodar(std::vector<Tarefa>& tarefas, int paralelo, const QString& oque) {
        // Each turn looks for an interruption, fills the free slots and then sleeps until one
        // child ends. After a failure or a signal no task is started, but the loop goes on until
        // every running child has been collected.
        size_t proxima = 0;
        int rodando = 0, falha = 0;
        bool interrompido = false;
        const auto mostrar = [&] {
            if (!m_terminal)
                return;
            // Groups done of all, and the groups (with the kind) being run.
            std::map<QString, bool> feito;
            QStringList nomes;
            for (const Tarefa& t : tarefas) {
                const bool pronta = t.codigo >= 0 && t.pid == 0;
                feito.emplace(t.grupo, true);
                // A group counts as done when all its tasks are: with consumo finished and credito
                // still running, it is not in the count.
                feito[t.grupo] = feito[t.grupo] && pronta;
                if (t.pid > 0)
                    nomes << t.nome;
            }
            const auto prontos =
                std::count_if(feito.begin(), feito.end(), [](const auto& g) { return g.second; });
            // Goes back to the start of the line and clears it, so that a shorter text leaves no
            // remains of the longer one before.
            std::fprintf(stderr, "\r\033[Kestorno-relatorio: %s: %d de %d grupos; rodando %s",
                         qPrintable(oque), int(prontos), int(feito.size()),
                         qPrintable(nomes.join(QStringLiteral(", "))));
            std::fflush(stderr);
        };
        for (;;) {
            try {
                AcompanhamentoLote::verificar();
            } catch (const plat::Exception&) {
                // Only noted here: leaving at once would abandon the children still running. The
                // message is raised again after the loop.
                interrompido = true;
            }
            while (!interrompido && falha == 0 && rodando < paralelo && proxima < tarefas.size()) {
                iniciar(tarefas[proxima++]);
                ++rodando;
                mostrar();
            }
            // Reached when all tasks have ended, or when no more may start and the last running
            // child is gone.
            if (rodando == 0)
                break;
            // Sent on every turn until none runs, so a child that takes its time may get the
            // signal more than once.
            if (interrompido || falha != 0)
                for (const Tarefa& t : tarefas)
                    if (t.pid > 0)
                        ::kill(t.pid, SIGTERM);
            int status = 0;
            // Sleeps until any child of this process ends, so this process must have no other
            // children meanwhile. A signal caught during the wait gives EINTR, and the next turn
            // then checks for the interruption.
            const pid_t pid = ::waitpid(-1, &status, 0);
            if (pid < 0) {
                if (errno == EINTR)
                    continue;
                break;
            }
            for (Tarefa& t : tarefas) {
                if (t.pid != pid)
                    continue;
                // Cleared as soon as the child is collected, because the system may give its
                // number to another process, which a later kill would hit.
                t.pid = 0;
                --rodando;
                // A child ended by a signal gets 128 plus its number, as in a shell: SIGTERM, 15,
                // gives 143.
                t.codigo = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
                // Read only after the child has ended, so its messages are complete.
                QFile f(arquivoErros(t));
                if (f.open(QIODevice::ReadOnly))
                    t.erros = QString::fromUtf8(f.readAll()).trimmed();
                // The first failure decides the exit code. Children then stopped by SIGTERM end
                // with a code other than 0 too, but no longer change it. Bad arguments and a lack
                // of data keep their codes; anything else, 143 for example, becomes ErroBanco.
                if (t.codigo != 0 && falha == 0 && !interrompido)
                    falha =
                        t.codigo == ErroArgumentos || t.codigo == SemDados ? t.codigo : ErroBanco;
                if (t.codigo != 0 && !interrompido && !t.erros.isEmpty()) {
                    if (m_terminal)
                        std::fputs("\r\033[K", stderr);
                    // The child has already put the program's name before its message, and erro
                    // adds it again, so it is removed before the group's name goes in front.
                    for (QString linha : t.erros.split(u'\n'))
                        erro(QStringLiteral("grupo %1: %2")
                                 .arg(t.nome, linha.remove(QStringLiteral("estorno-relatorio: "))));
                }
            }
            mostrar();
        }
        if (m_terminal) {
            std::fputs("\r\033[K", stderr);
            std::fflush(stderr);
        }
        if (interrompido)
            AcompanhamentoLote::verificar(); // raises the interruption's message
        return falha;
    }

private:
    QString arquivoErros(const Tarefa& t) const {
        return QDir(m_pastaErros).filePath(t.nome + QStringLiteral(".erros"));
    }

    // Starts this same program with the task's arguments and fills in its pid. Standard input and
    // output go to /dev/null, so a child prints nothing between the parent's lines; its errors go
    // to the task's own file.
    void iniciar(Tarefa& t) {
        const QByteArray programa = QFile::encodeName(QCoreApplication::applicationFilePath());
        std::vector<QByteArray> textos{programa};
        for (const QString& a : t.argumentos)
            textos.push_back(a.toUtf8());
        // argv holds pointers into textos, so textos must be complete before this loop and stay in
        // place until the spawn returns. The list ends in a null pointer, as posix_spawn requires.
        std::vector<char*> argv;
        for (QByteArray& a : textos)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        // The environment as it is, but the server to read from when there is a standby.
        std::vector<QByteArray> ambiente;
        // With a standby, an inherited ESTORNO_SERVER_NAME is left out before the new one is
        // added, as two entries of one name would leave open which of them the child reads.
        // Without a standby, the environment is copied whole.
        for (char** e = environ; *e; ++e)
            if (m_servidorLeitura.isEmpty() || !QByteArray(*e).startsWith("ESTORNO_SERVER_NAME="))
                ambiente.emplace_back(*e);
        if (!m_servidorLeitura.isEmpty())
            ambiente.push_back("ESTORNO_SERVER_NAME=" + m_servidorLeitura);
        std::vector<char*> envp;
        for (QByteArray& e : ambiente)
            envp.push_back(e.data());
        envp.push_back(nullptr);

        // The path's bytes are kept in a local because the file actions refer to them until the
        // spawn. Mode 0600 lets only the user read the messages.
        const QByteArray erros = QFile::encodeName(arquivoErros(t));
        posix_spawn_file_actions_t acoes;
        posix_spawn_file_actions_init(&acoes);
        posix_spawn_file_actions_addopen(&acoes, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&acoes, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&acoes, STDERR_FILENO, erros.constData(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // The signals this process handles are handled by the group's own tool.
        posix_spawnattr_t atributos;
        posix_spawnattr_init(&atributos);
        sigset_t padrao;
        sigemptyset(&padrao);
        // A signal ignored by this process would stay ignored in the child; the reset to default
        // makes the SIGTERM sent by rodar reach it until it installs its own handling.
        sigaddset(&padrao, SIGINT);
        sigaddset(&padrao, SIGTERM);
        posix_spawnattr_setsigdefault(&atributos, &padrao);
        posix_spawnattr_setflags(&atributos, POSIX_SPAWN_SETSIGDEF);
        const int r = ::posix_spawn(&t.pid, programa.constData(), &acoes, &atributos, argv.data(),
                                    envp.data());
        posix_spawn_file_actions_destroy(&acoes);
        posix_spawnattr_destroy(&atributos);
        if (r != 0) {
            // posix_spawn returns the error number itself and leaves the pid undefined on failure,
            // so pid is set back to 0 to keep this task from being taken as running.
            t.pid = 0;
            throw plat::Exception(QStringLiteral("Não foi possível iniciar o grupo %1: %2")
                                      .arg(t.nome, QString::fromLocal8Bit(std::strerror(r))));
        }
    }

    QString m_pastaErros;
    QByteArray m_servidorLeitura;
    bool m_terminal;
};

// This counts the children, each with one connection; the parent's own connection comes on top, so
// 2 can mean three at once.
int lerParalelo(const QCommandLineParser& args) {
    bool ok = false;
    const int n = args.value(QStringLiteral("paralelo")).toInt(&ok);
    if (!ok || n < 1 || n > 64)
        throw ErroDeArgumento(QStringLiteral("--paralelo deve ser de 1 a 64"));
    return n;
}

// The primary's position to wait for on the standby, when reads go there: where its WAL is
// inserted up to, not where it is written, so that a commit not yet flushed (asynchronous
// commit) is waited for too.
QString posicaoDoPrincipal(const plat::db::ConnectionSettings& settings) {
    // An empty text tells calcularGrupos that there is nothing to wait for. Without a standby the
    // children read from the same server as the parent.
    if (settings.readServerName.isEmpty())
        return {};
    const auto r = plat::db::execParams(
        conexao(), QStringLiteral("SELECT CAST(pg_current_wal_insert_lsn() AS text)"), {});
    return QString::fromUtf8(PQgetvalue(r.get(), 0, 0));
}

// Every group's figures, through a process each.
int calcularGrupos(const std::vector<Grupo>& grupos, const Periodo& periodo, int paralelo,
                   const QString& pastaMes, const QString& pastaTrabalho, bool arquivos,
                   std::map<int, std::vector<Figura>>& figuras, const QString& oque) {
    const auto settings = plat::db::ConnectionSettings::load(QStringLiteral("estorno"));
    // Taken once, before any child starts, so that all of them wait for the same point, whenever
    // their turn comes.
    const QString posicao = posicaoDoPrincipal(settings);
    // A task for each group and kind: the largest group's two kinds run side by side too.
    std::vector<Execucao::Tarefa> tarefas;
    // Names the file through which a child hands over its figures, such as
    // "11222333000181-consumo.registro". The same function gives the name to the child and finds
    // the file afterwards.
    const auto registro = [&](const Grupo& g, const char* tipo) {
        return QDir(pastaTrabalho)
            .filePath(g.pasta() + u'-' + QString::fromLatin1(tipo) + QStringLiteral(".registro"));
    };
    for (const Grupo& g : grupos) {
        for (const char* tipo : kTipos) {
            Execucao::Tarefa t;
            t.grupo = g.pasta();
            t.nome = g.pasta() + u' ' + QString::fromLatin1(tipo);
            // These options must match those grupo reads; the ones of its own are declared as
            // hidden in opcoesFechamento.
            t.argumentos = {QStringLiteral("--fechamento-grupo"),
                            QString::number(g.codigo()),
                            QStringLiteral("--tipo"),
                            QString::fromLatin1(tipo),
                            QStringLiteral("--ano"),
                            QString::number(periodo.ano),
                            QStringLiteral("--mes"),
                            periodo.mes,
                            QStringLiteral("--registro"),
                            registro(g, tipo)};
            // The last part of this folder's path is the group's name, which grupo takes back out
            // of it for the E111 path. A check asks for the record alone and writes no report.
            if (arquivos)
                t.argumentos << QStringLiteral("--pasta") << QDir(pastaMes).filePath(g.pasta());
            else
                t.argumentos << QStringLiteral("--somente-registro");
            if (!posicao.isEmpty())
                t.argumentos << QStringLiteral("--posicao-principal") << posicao;
            tarefas.push_back(t);
        }
    }
    Execucao execucao(pastaTrabalho, settings.readServerName.toUtf8());
    const int codigo = execucao.rodar(tarefas, paralelo, oque);
    // After a failure no record is read, as some may not have been written.
    if (codigo != 0)
        return codigo;
    // The figures are kept by the group's code, consumo before credito, whatever order the
    // children finished in.
    for (const Grupo& g : grupos)
        for (const char* tipo : kTipos)
            for (Figura& f : lerRegistro(registro(g, tipo)))
                figuras[g.codigo()].push_back(std::move(f));
    return Ok;
}

// ------------------------------------------------------------------- what the close leaves

QString campoCsv(const QString& texto) {
    // Quotes only a text with a comma, a quote or a line break. The company list of a group with
    // several, such as 1,3, therefore comes out as "1,3" in quotes.
    if (!texto.contains(u',') && !texto.contains(u'"') && !texto.contains(u'\n') &&
        !texto.contains(u'\r'))
        return texto;
    QString t = texto;
    t.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + t + u'"';
}

struct LinhaResumo {
    // Both pointers refer to the lists held by fechar, which must outlive the lines and must not
    // grow or be reordered meanwhile.
    const Grupo* grupo;
    const Figura* figura;
};

QString nomeTipo(const QString& tipo) {
    return tipo == QLatin1String("credito") ? QStringLiteral("Créditos prop. saídas benef.")
                                            : QStringLiteral("Consumo próprio");
}

void escreverResumoCsv(const QString& arquivo, const std::vector<LinhaResumo>& linhas) {
    // The order of these names is the order of the values in each line below. The type is written
    // unquoted, as it is one of the kTipos words.
    QByteArray texto = "CNPJ,EMPRESAS,TIPO,ICMS_ESTORNAR,E111,OBSERVACAO\r\n";
    for (const LinhaResumo& l : linhas)
        texto += QStringList{campoCsv(l.grupo->cnpj),  campoCsv(l.grupo->listaEmpresas()),
                             l.figura->tipo,           l.figura->valor.toString(),
                             campoCsv(l.figura->e111), campoCsv(l.figura->observacao)}
                     .join(u',')
                     .toUtf8() +
                 "\r\n";
    plat::report::OutputFile saida(arquivo);
    saida.openOrRaise();
    saida.write(texto);
    saida.commitOrRaise();
}

// One page for the fiscal manager: the table of resumo.csv and a bar chart of the figures.
void escreverResumoPdf(const QString& arquivo, const Periodo& periodo,
                       const std::vector<LinhaResumo>& linhas, const QString& usuario) {
    plat::report::OutputFile saida(arquivo);
    saida.openOrRaise();
    {
        // Writer and painter live in this inner block so that both are finished and gone before
        // the file is committed after it.
        QPdfWriter pdf(&saida);
        pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape,
                                      QMarginsF(12, 12, 12, 12), QPageLayout::Millimeter));
        pdf.setResolution(300);
        pdf.setTitle(QStringLiteral("Fechamento de %1").arg(periodo.texto()));
        pdf.setCreator(QStringLiteral("estorno-relatorio"));
        QPainter p(&pdf);
        const QRectF pagina(QPointF(0, 0), QSizeF(pdf.width(), pdf.height()));
        const QLocale br(QLocale::Portuguese, QLocale::Brazil);
        // Rounded as a decimal first; the double serves only for the Brazilian format, so 1234.5
        // reads 1.234,50.
        const auto dinheiro = [&](const Decimal& v) {
            return br.toString(v.rounded(2).toString().toDouble(), 'f', 2);
        };
        // Device units in a millimetre: 300 / 25.4, about 11.8. All positions below are in device
        // units.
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
        // The running position down the page: each part is drawn at y and then moves it on,
        // linhaTabela included.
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
            // Measures each cell in a box of its column's width and practically unlimited height.
            // The width must be the one used for drawing below, 2 mm less than the column, or the
            // text would wrap differently from what was measured.
            for (int c = 0; c < 6; ++c) {
                const QRectF caixa(0, 0, larguras[c] * pagina.width() - 2 * mm, 1e6);
                alturaLinha = std::max(
                    alturaLinha,
                    medidas.boundingRect(caixa, Qt::TextWordWrap, celulas.value(c)).height() +
                        altura * 0.5);
            }
            // Painted before the texts, which it would otherwise cover.
            if (cabecalho)
                p.fillRect(QRectF(0, y, pagina.width(), alturaLinha), QColor(225, 230, 240));
            double x = 0;
            for (int c = 0; c < 6; ++c) {
                const double w = larguras[c] * pagina.width();
                const QRectF celula(x + mm, y, w - 2 * mm, alturaLinha);
                p.drawText(celula,
                           (c == 3 ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter |
                               Qt::TextWordWrap,
                           celulas.value(c));
                x += w;
            }
            y += alturaLinha;
            // Width 0 gives the thinnest line of the device, at any resolution. The pen goes back
            // to black afterwards because texts are drawn with it as well.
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
                         dinheiro(l.figura->valor), l.figura->e111, l.figura->observacao},
                        false);

        // The chart: one pair of bars per group, below the table to the page's end.
        y += 6 * mm;
        // Takes what the table left over: the area ends 12 mm above the page's end, which leaves
        // room for the group names and the legend under it, and 14 mm on the left.
        const QRectF area(14 * mm, y + 8 * mm, pagina.width() - 16 * mm,
                          pagina.height() - y - 20 * mm);
        // A table so long that 20 mm or less remain leaves no readable chart, so it is omitted.
        if (area.height() > 20 * mm && !linhas.empty()) {
            p.setFont(negrito);
            p.drawText(QRectF(0, y, pagina.width(), 7 * mm), Qt::AlignLeft | Qt::AlignVCenter,
                       QStringLiteral("ICMS a estornar por grupo"));
            // Both start at 0, so the zero line lies within the area even when all figures have
            // the same sign.
            double maior = 0, menor = 0;
            for (const LinhaResumo& l : linhas) {
                const double v = l.figura->valor.toString().toDouble();
                maior = std::max(maior, v);
                menor = std::min(menor, v);
            }
            // When all figures are 0 the range would be 0 too; 1 avoids the division by zero in
            // the scale.
            if (maior - menor <= 0)
                maior = 1;
            const double escala = area.height() / (maior - menor);
            // With figures of 300 and -100 the range is 400, and the zero line lies three quarters
            // of the way down.
            const double zero = area.top() + maior * escala;
            p.setPen(QPen(Qt::black, 0));
            p.drawLine(QPointF(area.left(), zero), QPointF(area.right(), zero));
            p.drawLine(QPointF(area.left(), area.top()), QPointF(area.left(), area.bottom()));
            std::map<int, std::vector<const LinhaResumo*>> porGrupo;
            // Keeps the groups in the order of the table, each once, at its first line.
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
                // The bars of a group share 70 % of its step, with 15 % free on each side: a step
                // of 100 units with two bars gives 35 units each, beginning at 15.
                const double largura = passo * 0.7 / double(std::max<size_t>(doGrupo.size(), 1));
                double x = area.left() + passo * double(i) + passo * 0.15;
                for (const LinhaResumo* l : doGrupo) {
                    const double v = l->figura->valor.toString().toDouble();
                    // Page coordinates grow downwards, so a positive figure begins above the zero
                    // line and a negative one at it; the height is taken without sign.
                    const QRectF barra(x, std::min(zero, zero - v * escala), largura,
                                       std::abs(v * escala));
                    p.fillRect(barra, cores[l->figura->tipo == QLatin1String("credito") ? 1 : 0]);
                    // The box reaches one step beyond the bar on both sides, so that an amount
                    // wider than its bar stays centred on it without being cut.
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
            // Colour and name go by the same index: 0 consumo, 1 credito, as the bars choose them.
            for (int c = 0; c < 2; ++c) {
                const QRectF amostra(x, area.bottom() + 7 * mm, 4 * mm, 3 * mm);
                p.fillRect(amostra, cores[c]);
                const QString nome = nomeTipo(QString::fromLatin1(kTipos[c]));
                p.drawText(QRectF(x + 5 * mm, area.bottom() + 6 * mm, 80 * mm, 5 * mm),
                           Qt::AlignLeft | Qt::AlignVCenter, nome);
                x += 80 * mm;
            }
        }
        // Ended by hand for its result: the destructor would finish the drawing too, but could not
        // report a failure.
        if (!p.end())
            throw plat::Exception(QStringLiteral("Não foi possível desenhar %1.").arg(arquivo));
    }
    saida.commitOrRaise();
}

// Every file of the month (the manifest aside), as sha256sum lists them: "hash  path".
void escreverManifesto(const QString& pastaMes) {
    // Must run after every other file of the month is in place, as a file written later would be
    // missing here or have another hash.
    QStringList arquivos;
    QDirIterator it(pastaMes, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        arquivos << QDir(pastaMes).relativeFilePath(it.next());
    // The manifest cannot hold its own hash, so it is taken off the list if one is there.
    arquivos.removeAll(QStringLiteral("manifesto.sha256"));
    // The directory is listed in no fixed order; sorting gives the same manifest for the same
    // files.
    arquivos.sort();
    QByteArray texto;
    for (const QString& nome : arquivos) {
        QFile f(QDir(pastaMes).filePath(nome));
        QCryptographicHash h(QCryptographicHash::Sha256);
        // addData reads the open file to its end by itself and returns false when that fails, so a
        // half-read file raises instead of getting a wrong hash.
        if (!f.open(QIODevice::ReadOnly) || !h.addData(&f))
            throw plat::Exception(QStringLiteral("Não foi possível ler \"%1\".").arg(f.fileName()));
        texto += h.result().toHex() + "  " + QFile::encodeName(nome) + '\n';
    }
    plat::report::OutputFile saida(QDir(pastaMes).filePath(QStringLiteral("manifesto.sha256")));
    saida.openOrRaise();
    saida.write(texto);
    saida.commitOrRaise();
}

// ------------------------------------------------------------------- the record

// One transaction of the close's own connection: rolled back unless committed.
class Transacao {
public:
    // BEGIN goes to the connection that conexao returns, so every statement sent there until the
    // commit belongs to the transaction, whether or not it goes through this class.
    Transacao() { exec(QStringLiteral("BEGIN")); }
    // An error of the rollback is swallowed, because the destructor may run while another
    // exception is on its way, and a second one would end the program.
    ~Transacao() {
        if (m_aberta) {
            try {
                exec(QStringLiteral("ROLLBACK"));
            } catch (const plat::Exception&) {
            }
        }
    }
    Transacao(const Transacao&) = delete;
    Transacao& operator=(const Transacao&) = delete;
    static plat::db::PgResultPtr exec(const QString& sql,
                                      const std::vector<std::optional<QByteArray>>& valores = {}) {
        return plat::db::execParams(conexao(), sql, valores);
    }
    void commit() {
        // The flag falls only after COMMIT has succeeded; if it raises, the destructor still sends
        // ROLLBACK.
        exec(QStringLiteral("COMMIT"));
        m_aberta = false;
    }

private:
    bool m_aberta = true;
};

// The tables hold the kind in these words. Rows are written and looked up through this function,
// so both sides agree.
QByteArray tipoNoBanco(const QString& tipo) {
    return tipo == QLatin1String("credito") ? "CREDITO" : "CONSUMO";
}

// The latest close of the month that covers a group (by its lowest company): when and by whom,
// and its id; empty when none.
struct Anterior {
    // 0 stands for no earlier close, which both callers test.
    qint64 id = 0;
    QString quando, usuario, pasta;
};

// Matches the group by its lowest code alone. When the month was closed more than once for it, the
// newest counts, and the higher id decides between equal times.
Anterior fechamentoAnterior(const Periodo& periodo, const Grupo& g) {
    const auto r = plat::db::execParams(
        conexao(),
        QStringLiteral("SELECT f.id_fechamento, to_char(f.fechado_em, 'DD/MM/YYYY HH24:MI'), "
                       "f.usuario, f.pasta FROM brexo_fis.estorno_fechamento f "
                       "WHERE f.ano = $1 AND f.mes = $2 AND EXISTS (SELECT 1 FROM "
                       "brexo_fis.estorno_fechamento_grupo g WHERE g.id_fechamento = "
                       "f.id_fechamento AND g.codigo_empresa = $3) "
                       "ORDER BY f.fechado_em DESC, f.id_fechamento DESC LIMIT 1"),
        {QByteArray::number(periodo.ano), QByteArray::number(periodo.mes.toInt()),
         QByteArray::number(g.codigo())});
    if (PQntuples(r.get()) == 0)
        return {};
    return {QByteArray(PQgetvalue(r.get(), 0, 0)).toLongLong(),
            QString::fromUtf8(PQgetvalue(r.get(), 0, 1)),
            QString::fromUtf8(PQgetvalue(r.get(), 0, 2)),
            QString::fromUtf8(PQgetvalue(r.get(), 0, 3))};
}

// To be called inside a Transacao: it sends several statements, and only the transaction makes
// them count together or not at all.
void gravarRegistro(const Periodo& periodo, const QString& pasta, const std::vector<Grupo>& grupos,
                    const std::map<int, std::vector<Figura>>& figuras, bool refazer) {
    if (refazer) {
        // Removes only the rows of the groups being closed now. A close made for groups 1 and 2
        // and redone for 1 alone keeps its header and the rows of 2; the statement after this loop
        // deletes headers left without any group.
        for (const Grupo& g : grupos)
            Transacao::exec(QStringLiteral("DELETE FROM brexo_fis.estorno_fechamento_grupo g USING "
                                           "brexo_fis.estorno_fechamento f WHERE g.id_fechamento = "
                                           "f.id_fechamento AND f.ano = $1 AND f.mes = $2 AND "
                                           "g.codigo_empresa = $3"),
                            {QByteArray::number(periodo.ano),
                             QByteArray::number(periodo.mes.toInt()),
                             QByteArray::number(g.codigo())});
        Transacao::exec(QStringLiteral(
            "DELETE FROM brexo_fis.estorno_fechamento f WHERE NOT EXISTS (SELECT 1 FROM "
            "brexo_fis.estorno_fechamento_grupo g WHERE g.id_fechamento = f.id_fechamento)"));
    }
    // Time and user of the close are not among the values sent; the database fills them in. The
    // new id ties the group and document rows to this header.
    const auto r =
        Transacao::exec(QStringLiteral("INSERT INTO brexo_fis.estorno_fechamento (ano, mes, pasta) "
                                       "VALUES ($1, $2, $3) RETURNING id_fechamento"),
                        {QByteArray::number(periodo.ano), QByteArray::number(periodo.mes.toInt()),
                         QFile::encodeName(pasta)});
    const QByteArray id = PQgetvalue(r.get(), 0, 0);
    for (const Grupo& g : grupos) {
        // at raises for a group without figures, so a group that is missing from the results
        // cannot be recorded as an empty one.
        for (const Figura& f : figuras.at(g.codigo())) {
            Transacao::exec(
                QStringLiteral("INSERT INTO brexo_fis.estorno_fechamento_grupo (id_fechamento, "
                               "codigo_empresa, cnpj, empresas, tipo, valor, linhas, sha256) "
                               "VALUES ($1, $2, $3, $4, $5, $6, $7, $8)"),
                {id, QByteArray::number(g.codigo()), g.cnpj.toUtf8(), g.listaEmpresas().toUtf8(),
                 tipoNoBanco(f.tipo), f.valor.toString().toLatin1(), QByteArray::number(f.linhas),
                 f.sha256});
            // The documents in one statement: a month may hold many thousands.
            QByteArray linhas;
            // All documents travel as one text parameter, a line for each and a tab between
            // fields; the server splits it by line and then by tab. This relies on the fields
            // having neither, which limpo and tsv ensured in the child. The order here is that of
            // c[1] to c[7] in the statement.
            for (const auto& [chave, d] : f.documentos)
                linhas += d.id + '\t' + d.documento + '\t' + d.especie + '\t' + d.serie + '\t' +
                          d.parte.toString().toLatin1() + '\t' + QByteArray::number(d.linhas) +
                          '\t' + d.sha256 + '\n';
            // A month without rows has no documents and needs no insert.
            if (linhas.isEmpty())
                continue;
            // The last line break would give one more, empty, element on the server, and with it a
            // row of nulls.
            linhas.chop(1);
            Transacao::exec(
                QStringLiteral(
                    "INSERT INTO brexo_fis.estorno_fechamento_documento (id_fechamento, "
                    "codigo_empresa, tipo, id_nota_fiscal, documento, especie, serie, parte, "
                    "linhas, sha256) SELECT $1, $2, $3, CAST(c[1] AS numeric), c[2], c[3], c[4], "
                    "CAST(c[5] AS numeric), CAST(c[6] AS bigint), c[7] FROM (SELECT "
                    "string_to_array(l, E'\\t') AS c FROM unnest(string_to_array($4, E'\\n')) "
                    "AS l) linhas"),
                {id, QByteArray::number(g.codigo()), tipoNoBanco(f.tipo), linhas});
        }
    }
}

// session_user is the login and stays the same when the session takes on another role, so the
// summary names the person's login and not the role.
QString usuarioDaSessao() {
    const auto r = plat::db::execParams(conexao(), QStringLiteral("SELECT session_user"), {});
    return QString::fromUtf8(PQgetvalue(r.get(), 0, 0));
}

} // namespace

QList<QCommandLineOption> opcoesFechamento() {
    QList<QCommandLineOption> opcoes{
        {QStringLiteral("fechamento"),
         QStringLiteral("Fecha o mês (--ano, --mes) de todos os grupos de CNPJ: grava em "
                        "--pasta/AAAA-MM os relatórios em PDF e XLSX, as linhas E111, "
                        "resumo.csv, resumo.pdf e manifesto.sha256, e registra o fechamento no "
                        "banco.")},
        {QStringLiteral("conferir"),
         QStringLiteral("Refaz o mês fechado (--ano, --mes) e o compara com o registro do "
                        "fechamento; sai com 4 quando um valor ou um documento mudou.")},
        {QStringLiteral("pasta"), QStringLiteral("Pasta dos fechamentos (--fechamento)."),
         QStringLiteral("pasta")},
        {QStringLiteral("paralelo"),
         QStringLiteral("Conexões ao banco usadas ao mesmo tempo no fechamento (padrão 2)."),
         QStringLiteral("n"), QStringLiteral("2")},
        {QStringLiteral("empresas"),
         QStringLiteral("Só os grupos destas empresas (códigos separados por vírgula), em vez "
                        "de todas as que o usuário pode ver."),
         QStringLiteral("lista")},
        {QStringLiteral("refazer"),
         QStringLiteral("Fecha de novo um mês já fechado, substituindo o fechamento anterior.")},
    };
    // Options for the parent's calls to its children, kept out of the help text. An entry with an
    // empty value name is a plain switch, the others take a value.
    for (const auto& [nome, valor] :
         {std::pair{"fechamento-grupo", "empresa"}, std::pair{"registro", "arquivo"},
          std::pair{"posicao-principal", "lsn"}, std::pair{"somente-registro", ""}}) {
        QCommandLineOption o(QString::fromLatin1(nome), QString(), QString::fromLatin1(valor));
        if (!*valor)
            o = QCommandLineOption(QString::fromLatin1(nome), QString());
        o.setFlags(QCommandLineOption::HiddenFromHelp);
        opcoes << o;
    }
    return opcoes;
}

namespace {
int grupo(const QCommandLineParser& args);
}

// Only a bad argument becomes exit 2 here; any other exception goes on to the caller.
int executarGrupoDoFechamento(const QCommandLineParser& args) {
    try {
        return grupo(args);
    } catch (const ErroDeArgumento& e) {
        erro(e.message());
        return ErroArgumentos;
    }
}

namespace {

// Runs in a child: computes one group's month, one kind or both, and hands the result over in the
// record file. When closing it also writes the reports.
int grupo(const QCommandLineParser& args) {
    bool ok = false;
    const int empresa = args.value(QStringLiteral("fechamento-grupo")).toInt(&ok);
    const Periodo periodo = lerPeriodo(args);
    const QString pasta = args.value(QStringLiteral("pasta"));
    const bool arquivos = !args.isSet(QStringLiteral("somente-registro"));
    if (!ok || (arquivos && pasta.isEmpty()) || !args.isSet(QStringLiteral("registro")))
        throw ErroDeArgumento(QStringLiteral("--fechamento-grupo é só para o fechamento"));
    const auto modulo = abrirModulo();
    // Built after modulo because it uses the module's connection, and so destroyed before it.
    AcompanhamentoLote acompanhamento(conexao());
    if (args.isSet(QStringLiteral("posicao-principal")))
        esperarReplica(args.value(QStringLiteral("posicao-principal")));
    try {
        // Checked again in the child's own session, since the code arrives as a command-line
        // argument.
        DireitoEmpresa::exigirVisivel(empresa);
    } catch (const DireitoEmpresa::SemPermissao& e) {
        erro(e.message());
        return ErroArgumentos;
    }
    const int ano = periodo.ano;
    const QString& mes = periodo.mes;
    // The last part of the path: ".../2026-03/empresa-7" gives "empresa-7", to put before the E111
    // file's name.
    const QString grupo = QFileInfo(pasta).fileName();
    QByteArray registro;
    const QString soTipo = args.value(QStringLiteral("tipo"));
    for (const char* tipo : kTipos) {
        // Without --tipo both kinds go into one record.
        if (!soTipo.isEmpty() && soTipo != QLatin1String(tipo))
            continue;
        const bool credito = qstrcmp(tipo, "credito") == 0;
        const Estorno::Tipo t =
            credito ? Estorno::Tipo::EstornoCredito : Estorno::Tipo::ConsumoProprio;
        const auto& sintetico = Estorno::relatorio(Estorno::Forma::Sintetico, t);
        const auto& analitico = Estorno::relatorio(Estorno::Forma::Analitico, t);
        const QString nome = QString::fromLatin1(tipo);
        const auto em = [&](const QString& arquivo) { return QDir(pasta).filePath(arquivo); };
        Registro linhas(credito);
        QStringList observacoes;
        Figura fig;
        fig.tipo = nome;
        if (arquivos) {
            QDir().mkpath(pasta);
            escreverPdf(sintetico, empresa, ano, mes, em(nome + QStringLiteral("-sintetico.pdf")),
                        acompanhamento);
            escreverXlsx(sintetico, empresa, ano, mes, em(nome + QStringLiteral("-sintetico.xlsx")),
                         acompanhamento, mes);
            // The rows are taken for the hash as they pass on their way to the spreadsheet, so the
            // record describes the very rows of that file, without a query of its own.
            const int n = escreverXlsx(analitico, empresa, ano, mes,
                                       em(nome + QStringLiteral("-analitico.xlsx")), acompanhamento,
                                       {}, [&](const plat::db::Query& q) { linhas.linha(q); });
            // A month without rows gets no analytic PDF; the note goes to the summary and does not
            // make the child fail.
            if (n > 0)
                escreverPdf(analitico, empresa, ano, mes,
                            em(nome + QStringLiteral("-analitico.pdf")), acompanhamento);
            else
                observacoes << QStringLiteral("sem linhas no mês: relatórios analíticos não "
                                              "gerados");
            // A missing adjustment code and a month with nothing to reverse are ordinary outcomes,
            // kept as notes. Any other error leaves this block and fails the child.
            try {
                const Estorno::AjusteE111 ajuste =
                    Estorno::ajusteE111DoMes(empresa, ano, mes, credito);
                const QString arquivo = QStringLiteral("E111-%1.txt").arg(nome);
                plat::report::OutputFile saida(em(arquivo));
                saida.openOrRaise();
                saida.write(Estorno::linhaE111(ajuste));
                saida.commitOrRaise();
                // Set only after the file is committed, so the summary does not name an E111 file
                // that was not made. The "/" keeps the path relative to the month's folder.
                fig.e111 = grupo + u'/' + arquivo;
            } catch (const Estorno::EAjusteNaoConfigurado& e) {
                observacoes << QStringLiteral("E111 não gerado: sem código de ajuste configurado");
                Q_UNUSED(e);
            } catch (const Estorno::ESemEstorno&) {
                observacoes << QStringLiteral("E111 não gerado: nada a estornar no mês");
            }
        } else {
            plat::db::Query consulta(nullptr, QStringLiteral("Data_Base"));
            // The same query and parameters as the analytic report, because the hash must come out
            // equal to the one of the close while the data are unchanged.
            consulta.setSql(Estorno::linhasConsulta(analitico.consulta));
            Estorno::vincularParametros(consulta, empresa, ano, mes);
            // Each row is read once and in order, so there is no need to go back.
            consulta.setUnidirectional(true);
            consulta.open();
            for (consulta.first(); !consulta.eof(); consulta.next()) {
                linhas.linha(consulta);
                // Reports progress once every 4096 rows, so that it costs little on long months.
                if (linhas.linhas() % 4096 == 0)
                    acompanhamento.linhas(int(linhas.linhas()));
            }
        }
        fig.valor = Estorno::estornoDoMes(empresa, ano, mes, credito);
        // The G line goes before the D lines of its kind, and the fields follow the positions
        // lerRegistro reads. A document line holds its identity, part, row count and hash.
        registro += tsv({QStringLiteral("G"), nome, fig.valor.toString(),
                         QString::number(linhas.linhas()), QString::fromLatin1(linhas.sha256()),
                         fig.e111, observacoes.join(QStringLiteral("; "))});
        for (const auto& [chave, d] : linhas.documentos())
            registro += tsv({QStringLiteral("D"), nome, QString::fromUtf8(d.id),
                             QString::fromUtf8(d.documento), QString::fromUtf8(d.especie),
                             QString::fromUtf8(d.serie), d.parte.toString(),
                             QString::number(d.linhas), QString::fromLatin1(d.sha256)});
    }
    // Written last, after reports and figures have succeeded, so a child that failed on the way
    // leaves no record behind.
    plat::report::OutputFile saida(args.value(QStringLiteral("registro")));
    saida.openOrRaise();
    saida.write(registro);
    saida.commitOrRaise();
    return Ok;
}

} // namespace

namespace {

// Goes from what is cheap to refuse to what is costly: arguments, then earlier closes, then the
// children's work. The month's folder and the database rows change only in the last steps.
int fechar(const QCommandLineParser& args) {
    const Periodo periodo = lerPeriodo(args);
    const QString raiz = args.value(QStringLiteral("pasta"));
    if (raiz.isEmpty())
        throw ErroDeArgumento(QStringLiteral("--fechamento precisa de --pasta PASTA"));
    const int paralelo = lerParalelo(args);
    const bool refazer = args.isSet(QStringLiteral("refazer"));
    const auto modulo = abrirModulo();
    AcompanhamentoLote acompanhamento(conexao());
    const std::vector<Grupo> grupos = gruposDoUsuario(args);

    // A month is closed once: an earlier close, in the folder or in the record, is named.
    const QString destino = QDir(raiz).filePath(periodo.pasta());
    if (!refazer) {
        // The folder reveals a close under the same --pasta; the query below finds one recorded
        // from another folder or whose folder has since been moved.
        if (QFileInfo::exists(destino))
            throw ErroDeArgumento(
                QStringLiteral("o mês %1 já foi fechado em %2; use --refazer para fechá-lo de "
                               "novo")
                    .arg(periodo.texto(), QDir::cleanPath(QFileInfo(destino).absoluteFilePath())));
        for (const Grupo& g : grupos) {
            const Anterior a = fechamentoAnterior(periodo, g);
            if (a.id != 0)
                throw ErroDeArgumento(
                    QStringLiteral("o mês %1 já foi fechado em %2 por %3 (pasta %4, grupo da "
                                   "empresa %5); use --refazer para fechá-lo de novo")
                        .arg(periodo.texto(), a.quando, a.usuario, a.pasta)
                        .arg(g.codigo()));
        }
    }

    // Files are written under mes.path() and take their final place, mes.target(), at the commit;
    // the target is what the record and the closing message name.
    plat::report::OutputFolder mes(destino);
    mes.createOrRaise();
    // The groups' hand-over and messages stay out of the month's folder.
    QTemporaryDir trabalho(QDir(mes.path()).filePath(QStringLiteral(".trabalho-XXXXXX")));
    if (!trabalho.isValid())
        throw plat::Exception(
            QStringLiteral("Não foi possível criar uma pasta em %1.").arg(mes.path()));
    std::map<int, std::vector<Figura>> figuras;
    const int codigo =
        calcularGrupos(grupos, periodo, paralelo, mes.path(), trabalho.path(), true, figuras,
                       QStringLiteral("fechamento de %1").arg(periodo.texto()));
    if (codigo != 0)
        return codigo;
    // Must go before the manifest and the commit, or the work files could end up in the closed
    // month.
    trabalho.remove();

    std::vector<LinhaResumo> linhas;
    qint64 total = 0;
    for (const Grupo& g : grupos)
        for (const Figura& f : figuras.at(g.codigo())) {
            // Pointers into grupos and figuras, neither of which is changed from here on.
            linhas.push_back({&g, &f});
            total += f.linhas;
        }
    // Adds up the rows of all groups: one group with rows is enough to close the month, and those
    // without appear with their notes.
    if (total == 0) {
        erro(QStringLiteral("Não há dados para o fechamento de %1: nenhum grupo tem linhas no "
                            "mês. Nada foi gravado.")
                 .arg(periodo.texto()));
        return SemDados;
    }
    const QString usuario = usuarioDaSessao();
    escreverResumoCsv(QDir(mes.path()).filePath(QStringLiteral("resumo.csv")), linhas);
    escreverResumoPdf(QDir(mes.path()).filePath(QStringLiteral("resumo.pdf")), periodo, linhas,
                      usuario);
    // The last file to be written, since it holds the hash of each of the others, the two
    // summaries included.
    escreverManifesto(mes.path());

    // The record and the folder together: the folder takes its place inside the transaction,
    // and goes back out if the commit fails.
    Transacao transacao;
    // The rows come first, while a failure needs only a rollback and the folder has not moved yet.
    gravarRegistro(periodo, mes.target(), grupos, figuras, refazer);
    AcompanhamentoLote::verificar();
    mes.commitOrRaise(refazer);
    // From here the folder is in place but the rows are not yet final. An interruption or a failed
    // COMMIT takes the folder back out, and the exception going on makes transacao roll back, so
    // neither stays without the other.
    try {
        AcompanhamentoLote::verificar();
        transacao.commit();
    } catch (...) {
        mes.revert();
        throw;
    }
    std::printf("%s\n", qPrintable(QStringLiteral("Fechamento de %1 gravado em %2: %3 grupo(s).")
                                       .arg(periodo.texto(), mes.target())
                                       .arg(grupos.size())));
    for (const LinhaResumo& l : linhas)
        if (!l.figura->observacao.isEmpty())
            std::printf("%s\n", qPrintable(QStringLiteral("  %1 %2: %3")
                                               .arg(l.grupo->pasta(), l.figura->tipo,
                                                    l.figura->observacao)));
    return Ok;
}

// Builds the same keys as the child does, so that conferir can look documents up by them. The part
// is fetched as text and parsed as a decimal, without passing through a float.
std::map<QByteArray, Documento> documentosRegistrados(qint64 id, const Grupo& g,
                                                      const QString& tipo) {
    const auto r = plat::db::execParams(
        conexao(),
        QStringLiteral("SELECT CAST(id_nota_fiscal AS text), documento, especie, serie, "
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
        documentos.emplace(d.chave(), d);
    }
    return documentos;
}

// Recomputes the month without reports and compares it with the latest close of each group. It
// only reads from the database.
int conferir(const QCommandLineParser& args) {
    const Periodo periodo = lerPeriodo(args);
    const int paralelo = lerParalelo(args);
    const auto modulo = abrirModulo();
    AcompanhamentoLote acompanhamento(conexao());
    const std::vector<Grupo> todos = gruposDoUsuario(args);
    std::vector<Grupo> grupos;
    std::map<int, Anterior> anteriores;
    for (const Grupo& g : todos) {
        const Anterior a = fechamentoAnterior(periodo, g);
        // A group that was not closed is named and left out; alone, that is no change and does not
        // lead to exit 4.
        if (a.id == 0) {
            std::printf("%s\n",
                        qPrintable(QStringLiteral("%1 (empresas %2): %3 não foi fechado")
                                       .arg(g.pasta(), g.listaEmpresas(), periodo.texto())));
            continue;
        }
        anteriores[g.codigo()] = a;
        grupos.push_back(g);
    }
    if (grupos.empty()) {
        erro(QStringLiteral("o mês %1 não foi fechado para nenhum destes grupos")
                 .arg(periodo.texto()));
        return SemDados;
    }
    // In the system's temporary folder, so nothing is added to the closed month's folder.
    QTemporaryDir trabalho;
    if (!trabalho.isValid())
        throw plat::Exception(QStringLiteral("Não foi possível criar uma pasta temporária."));
    std::map<int, std::vector<Figura>> figuras;
    const int codigo =
        calcularGrupos(grupos, periodo, paralelo, {}, trabalho.path(), false, figuras,
                       QStringLiteral("conferência de %1").arg(periodo.texto()));
    if (codigo != 0)
        return codigo;

    bool mudou = false;
    const auto numero = [](const Decimal& v) { return v.toString(); };
    for (const Grupo& g : grupos) {
        const Anterior& a = anteriores[g.codigo()];
        for (const Figura& atual : figuras.at(g.codigo())) {
            const auto r = plat::db::execParams(
                conexao(),
                QStringLiteral("SELECT CAST(valor AS text), sha256, linhas FROM "
                               "brexo_fis.estorno_fechamento_grupo WHERE id_fechamento = $1 AND "
                               "codigo_empresa = $2 AND tipo = $3"),
                {QByteArray::number(a.id), QByteArray::number(g.codigo()),
                 tipoNoBanco(atual.tipo)});
            const QString cabeca =
                QStringLiteral("%1 (empresas %2) %3").arg(g.pasta(), g.listaEmpresas(), atual.tipo);
            // The close has the group but not this kind: it is reported, but not counted as a
            // change.
            if (PQntuples(r.get()) == 0) {
                std::printf("%s\n", qPrintable(cabeca + QStringLiteral(": não registrado")));
                continue;
            }
            const Decimal fechado = Decimal::parse(QString::fromLatin1(PQgetvalue(r.get(), 0, 0)));
            const QByteArray sha = PQgetvalue(r.get(), 0, 1);
            // The value alone would miss changes that cancel out: one document 10 higher and
            // another 10 lower can leave the month's value as it was, but not the hash.
            if (fechado == atual.valor && sha == atual.sha256) {
                std::printf(
                    "%s\n",
                    qPrintable(cabeca +
                               QStringLiteral(": sem mudança (%1)").arg(numero(atual.valor))));
                continue;
            }
            mudou = true;
            std::printf("%s\n", qPrintable(cabeca + QStringLiteral(": MUDOU desde o fechamento "
                                                                   "de %1 por %2: fechado %3, "
                                                                   "atual %4")
                                                        .arg(a.quando, a.usuario, numero(fechado),
                                                             numero(atual.valor))));
            // Read only for a group and kind that changed, as a month may have many documents.
            const auto antes = documentosRegistrados(a.id, g, atual.tipo);
            const auto descrever = [](const Documento& d) {
                return QStringLiteral("id %1, documento %2, espécie %3, série %4")
                    .arg(QString::fromUtf8(d.id), QString::fromUtf8(d.documento),
                         QString::fromUtf8(d.especie), QString::fromUtf8(d.serie));
            };
            // Both lists have the same keys: a key only in the new one was added, and one in both
            // with another hash was altered. When only the month's own figures changed, no
            // document is listed, because their hashes leave those columns out.
            for (const auto& [chave, d] : atual.documentos) {
                const auto velho = antes.find(chave);
                if (velho == antes.end())
                    std::printf("%s\n", qPrintable(QStringLiteral("  incluído: %1: parte %2")
                                                       .arg(descrever(d), numero(d.parte))));
                else if (velho->second.sha256 != d.sha256)
                    std::printf("%s\n",
                                qPrintable(QStringLiteral("  alterado: %1: parte %2 → %3")
                                               .arg(descrever(d), numero(velho->second.parte),
                                                    numero(d.parte))));
            }
            // The other direction finds the documents that were in the close and are now gone.
            for (const auto& [chave, d] : antes)
                if (!atual.documentos.count(chave))
                    std::printf("%s\n", qPrintable(QStringLiteral("  excluído: %1: parte %2")
                                                       .arg(descrever(d), numero(d.parte))));
        }
    }
    // One changed kind of one group is enough for exit 4, which lets a script tell a change from
    // an error.
    return mudou ? Mudou : Ok;
}

} // namespace

// Bad arguments end here with exit 2, an already closed month among them; database errors and
// interruptions go on to the caller.
int executarFechamento(const QCommandLineParser& args) {
    try {
        return fechar(args);
    } catch (const ErroDeArgumento& e) {
        erro(e.message());
        return ErroArgumentos;
    }
}

int executarConferir(const QCommandLineParser& args) {
    try {
        return conferir(args);
    } catch (const ErroDeArgumento& e) {
        erro(e.message());
        return ErroArgumentos;
    }
}
