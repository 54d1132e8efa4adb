// The month close and its check: the groups, each group's figures through a process per group
// and kind, the folder, and the record.
#include "platform/db/ConnectionSettings.h"
#include "platform/db/DbError.h"
#include "platform/db/PgNative.h"
#include "platform/report/OutputFile.h"
#include "session/U_Datamodule_Library.h"
#include "tools/estorno-relatorio/AcompanhamentoLote.h"
#include "tools/estorno-relatorio/ConexaoLote.h"
#include "tools/estorno-relatorio/fechamento/EfdDoFechamento.h"
#include "tools/estorno-relatorio/fechamento/Execucao.h"
#include "tools/estorno-relatorio/fechamento/FechamentoLote.h"
#include "tools/estorno-relatorio/fechamento/Grupos.h"
#include "tools/estorno-relatorio/fechamento/Manifesto.h"
#include "tools/estorno-relatorio/fechamento/Pastas.h"
#include "tools/estorno-relatorio/fechamento/RegistroBanco.h"
#include "tools/estorno-relatorio/fechamento/Replica.h"
#include "tools/estorno-relatorio/fechamento/Resumo.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cstdio>

using plat::report::Decimal;

namespace {

const char* const kTipos[] = {"consumo", "credito"};

plat::db::PgConnection* conexao() {
    return plat::db::nativeConnection(DataModule_Library->Database1->connection());
}

void dizer(const QString& texto) {
    std::printf("%s\n", qPrintable(texto));
}

// Every group's figures, through a process per group and kind: the largest group's two kinds
// run side by side too.
Saida calcularGrupos(const std::vector<Grupo>& grupos, const Estorno::Periodo& periodo,
                     int paralelo, const QString& pastaMes,
                     std::map<int, std::vector<Figura>>& figuras, const QString& oque) {
    const auto settings = plat::db::ConnectionSettings::load(QStringLiteral("estorno"));
    const QString posicao =
        settings.readServerName.isEmpty() ? QString() : posicaoDoPrincipal(conexao());
    std::vector<Execucao::Tarefa> tarefas;
    for (const Grupo& g : grupos) {
        for (const char* tipo : kTipos) {
            Execucao::Tarefa t;
            t.grupo = g.pasta;
            t.nome = g.pasta + u' ' + QString::fromLatin1(tipo);
            t.argumentos = {QStringLiteral("--fechamento-grupo"),
                            QString::number(g.codigo()),
                            QStringLiteral("--tipo"),
                            QString::fromLatin1(tipo),
                            QStringLiteral("--ano"),
                            QString::number(periodo.ano),
                            QStringLiteral("--mes"),
                            periodo.mes};
            if (pastaMes.isEmpty())
                t.argumentos << QStringLiteral("--somente-registro");
            else
                t.argumentos << QStringLiteral("--pasta") << QDir(pastaMes).filePath(g.pasta);
            if (!posicao.isEmpty())
                t.argumentos << QStringLiteral("--posicao-principal") << posicao;
            tarefas.push_back(t);
        }
    }
    Execucao execucao(settings.readServerName.toUtf8());
    const Saida codigo = execucao.rodar(tarefas, paralelo, oque);
    if (codigo != Saida::Ok)
        return codigo;
    // The close writes the documents as the records have them; the check compares them one
    // by one.
    for (size_t i = 0; i < tarefas.size(); ++i)
        for (Figura& f : lerRegistro(tarefas[i].saida, tarefas[i].nome, pastaMes.isEmpty()))
            figuras[grupos[i / 2].codigo()].push_back(std::move(f));
    return Saida::Ok;
}

// Refuses a close of a group whose month is already closed, naming the close.
void recusarFechado(const Estorno::Periodo& periodo, const Grupo& g) {
    const Anterior a = fechamentoVigente(periodo, g);
    if (a.id != 0)
        throw ErroDeArgumento(
            QStringLiteral("o mês %1 do grupo %2 já foi fechado em %3 por %4 "
                           "(pasta %5); use --refazer para fechá-lo de novo")
                .arg(periodo.texto(), descreverGrupo(g), a.quando, a.usuario, a.pasta));
}

} // namespace

Saida executarFechamento(const Opcoes& opcoes) {
    // A folder that is not there would leave every group without its file, as if noted.
    if (!opcoes.pastaEfd.isEmpty() && !QFileInfo(opcoes.pastaEfd).isDir())
        throw ErroDeArgumento(
            QStringLiteral("--pasta-efd: a pasta \"%1\" não existe").arg(opcoes.pastaEfd));
    const auto modulo = abrirConexao();
    const Estorno::Periodo periodo = periodoDasOpcoes(opcoes);
    AcompanhamentoLote acompanhamento(conexao());
    const std::vector<Grupo> grupos = gruposDoFechamento(opcoes.empresas);
    const bool refazer = opcoes.refazer;

    // No other close of these groups' month runs until this one ends (the database's lock,
    // held by this connection); then what a crash left in the folder is settled, and a month
    // already closed is named.
    reservarGrupos(periodo, grupos);
    const QString destino =
        QDir::cleanPath(QFileInfo(QDir(opcoes.pasta).filePath(periodo.pasta())).absoluteFilePath());
    acertarPasta(destino, refazer);
    if (!refazer) {
        if (QFileInfo::exists(destino))
            throw ErroDeArgumento(
                QStringLiteral("o mês %1 já foi fechado em %2; use --refazer para fechá-lo de "
                               "novo")
                    .arg(periodo.texto(), destino));
        for (const Grupo& g : grupos)
            recusarFechado(periodo, g);
    } else {
        // The folder made again replaces the month's folder whole: a group it holds that this
        // close does not make again would lose its files while its record stands.
        QStringList fora;
        for (const qint64 anterior : fechamentosDaPasta(destino))
            for (const int codigo : gruposRegistrados(anterior))
                if (std::none_of(grupos.begin(), grupos.end(),
                                 [codigo](const Grupo& g) { return g.codigo() == codigo; }))
                    fora << QString::number(codigo);
        if (!fora.isEmpty())
            throw ErroDeArgumento(
                QStringLiteral("a pasta %1 também guarda o fechamento dos grupos das empresas %2, "
                               "que este não refaz: refaça-os juntos (inclua-os em --empresas) ou "
                               "use outra --pasta")
                    .arg(destino, fora.join(QStringLiteral(", "))));
    }

    const qint64 id = novoFechamento();
    plat::report::OutputFolder mes(destino);
    mes.createOrRaise();
    marcarPasta(mes.path(), id);
    std::map<int, std::vector<Figura>> figuras;
    const Saida codigo = calcularGrupos(grupos, periodo, opcoes.paralelo, mes.path(), figuras,
                                        QStringLiteral("fechamento de %1").arg(periodo.texto()));
    if (codigo != Saida::Ok)
        return codigo;

    std::vector<LinhaResumo> linhas;
    qint64 total = 0;
    for (const Grupo& g : grupos)
        for (const Figura& f : figuras.at(g.codigo())) {
            linhas.push_back({&g, &f, {}, {}});
            total += f.linhas;
        }
    if (total == 0) {
        erro(QStringLiteral("Não há dados para o fechamento de %1: nenhum grupo tem linhas no "
                            "mês. Nada foi gravado.")
                 .arg(periodo.texto()));
        return Saida::SemDados;
    }
    if (!opcoes.pastaEfd.isEmpty()) {
        std::map<int, EfdDoFechamento> efds;
        const Saida efd = aplicarEfdsDoFechamento(grupos, periodo, mes.path(), opcoes, efds);
        if (efd != Saida::Ok)
            return efd;
        for (LinhaResumo& l : linhas) {
            l.efd = efds[l.grupo->codigo()].arquivo;
            l.observacaoEfd = efds[l.grupo->codigo()].observacao;
        }
    }
    const QString usuario = usuarioDaSessao();
    escreverResumoCsv(QDir(mes.path()).filePath(QStringLiteral("resumo.csv")), linhas);
    escreverResumoPdf(QDir(mes.path()).filePath(QStringLiteral("resumo.pdf")), periodo, linhas,
                      usuario);
    escreverManifesto(mes.path());

    // The record first, then the folder in its place: a crash between the two leaves a record
    // whose marked folder is still hidden, and the next close or check puts it in place.
    AcompanhamentoLote::verificar();
    try {
        Transacao transacao;
        gravarRegistro(id, periodo, mes.target(), grupos, figuras, refazer);
        AcompanhamentoLote::verificar();
        transacao.commit();
    } catch (const plat::db::EDatabaseError& e) {
        // The database's own rule: another close of a group's month got there first.
        if (e.nativeCode() != QLatin1String("23505"))
            throw;
        for (const Grupo& g : grupos)
            recusarFechado(periodo, g);
        throw;
    }
    try {
        mes.commitOrRaise(refazer);
    } catch (const plat::Exception& e) {
        // The folder could not take its place (a folder appeared there meanwhile): the record
        // goes, so that folder and record agree.
        Transacao desfazer;
        plat::db::execParams(conexao(),
                             QStringLiteral("DELETE FROM brexo_fis.estorno_fechamento "
                                            "WHERE id_fechamento = $1"),
                             {QByteArray::number(id)});
        desfazer.commit();
        throw ErroDeArgumento(
            QStringLiteral("%1; nada foi registrado. Outra execução fechou o mês %2 em %3?")
                .arg(e.message(), periodo.texto(), destino));
    }
    dizer(QStringLiteral("Fechamento de %1 gravado em %2: %3 grupo(s).")
              .arg(periodo.texto(), mes.target())
              .arg(grupos.size()));
    for (const LinhaResumo& l : linhas) {
        const QString nota = observacaoDoResumo(l);
        if (!nota.isEmpty())
            dizer(QStringLiteral("  %1 %2: %3").arg(l.grupo->pasta, l.figura->tipo, nota));
    }
    return Saida::Ok;
}

Saida executarConferir(const Opcoes& opcoes) {
    const auto modulo = abrirConexao();
    const Estorno::Periodo periodo = periodoDasOpcoes(opcoes);
    AcompanhamentoLote acompanhamento(conexao());
    std::vector<Grupo> grupos;
    std::map<int, Anterior> anteriores;
    for (const Grupo& g : gruposDoFechamento(opcoes.empresas)) {
        const Anterior a = fechamentoVigente(periodo, g);
        if (a.id == 0) {
            dizer(QStringLiteral("%1: %2 não foi fechado").arg(descreverGrupo(g), periodo.texto()));
            continue;
        }
        // The same answer as the next close would give: a folder a crash left hidden is put
        // in place first.
        acertarPasta(a.pasta, false);
        anteriores[g.codigo()] = a;
        grupos.push_back(g);
    }
    if (grupos.empty()) {
        erro(QStringLiteral("o mês %1 não foi fechado para nenhum destes grupos")
                 .arg(periodo.texto()));
        return Saida::SemDados;
    }
    std::map<int, std::vector<Figura>> figuras;
    const Saida codigo = calcularGrupos(grupos, periodo, opcoes.paralelo, {}, figuras,
                                        QStringLiteral("conferência de %1").arg(periodo.texto()));
    if (codigo != Saida::Ok)
        return codigo;

    bool mudou = false;
    const auto numero = [](const Decimal& v) { return v.toString(); };
    for (const Grupo& g : grupos) {
        const Anterior& a = anteriores[g.codigo()];
        for (const Figura& atual : figuras.at(g.codigo())) {
            const QString cabeca = descreverGrupo(g) + u' ' + atual.tipo;
            const auto registrado = a.tipos.find(atual.tipo.toUpper());
            if (registrado == a.tipos.end()) {
                dizer(cabeca + QStringLiteral(": não registrado"));
                continue;
            }
            const Decimal fechado = registrado->second.valor;
            if (fechado == atual.valor && registrado->second.sha256 == atual.sha256) {
                dizer(cabeca + QStringLiteral(": sem mudança (%1)").arg(numero(atual.valor)));
                continue;
            }
            mudou = true;
            dizer(cabeca + QStringLiteral(": MUDOU desde o fechamento de %1 por %2: fechado %3, "
                                          "atual %4")
                               .arg(a.quando, a.usuario, numero(fechado), numero(atual.valor)));
            const auto antes = documentosRegistrados(a.id, g, atual.tipo);
            const auto descrever = [](const Documento& d) {
                return QStringLiteral("id %1, documento %2, espécie %3, série %4")
                    .arg(QString::fromUtf8(d.id), QString::fromUtf8(d.documento),
                         QString::fromUtf8(d.especie), QString::fromUtf8(d.serie));
            };
            for (const auto& [chave, d] : atual.documentos) {
                const auto velho = antes.find(chave);
                if (velho == antes.end())
                    dizer(QStringLiteral("  incluído: %1: parte %2")
                              .arg(descrever(d), numero(d.parte)));
                else if (velho->second.sha256 != d.sha256)
                    dizer(QStringLiteral("  alterado: %1: parte %2 → %3")
                              .arg(descrever(d), numero(velho->second.parte), numero(d.parte)));
            }
            for (const auto& [chave, d] : antes)
                if (!atual.documentos.count(chave))
                    dizer(QStringLiteral("  excluído: %1: parte %2")
                              .arg(descrever(d), numero(d.parte)));
        }
    }
    return mudou ? Saida::Mudou : Saida::Ok;
}
