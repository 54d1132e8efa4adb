#pragma once
// The close's record in the database (the plug-in's tables estorno_fechamento*): the claim a
// running close holds on its months and groups, the current close of a group, and the record
// of a new close, written in one transaction on the close's own connection.
#include "reports/estorno/Periodo.h"
#include "tools/estorno-relatorio/fechamento/Grupos.h"
#include "tools/estorno-relatorio/fechamento/RegistroGrupo.h"

#include <QString>
#include <map>
#include <vector>

// The current close of a group's month: when, by whom, where; its id is 0 when none.
struct Anterior {
    qint64 id = 0;
    QString quando, usuario, pasta;
    // Per kind ("CONSUMO", "CREDITO"): figure, rows, fingerprint.
    struct Tipo {
        plat::report::Decimal valor;
        qint64 linhas = 0;
        QByteArray sha256;
    };
    std::map<QString, Tipo> tipos;
};
Anterior fechamentoVigente(const Estorno::Periodo& periodo, const Grupo& g);

// Holds, for as long as the close's connection lives, a lock of the database's on each group's
// month, so that two closes of one group's month never run at once, whatever their folders.
// Raises ErroDeArgumento naming the run that holds one.
void reservarGrupos(const Estorno::Periodo& periodo, const std::vector<Grupo>& grupos);

// A new close's id, taken before its folder is written so that the folder can name it.
qint64 novoFechamento();

// Records the close (inside the caller's transaction): the earlier current rows of these
// groups marked replaced when refazer; the database refuses a second current close of a group.
void gravarRegistro(qint64 id, const Estorno::Periodo& periodo, const QString& pasta,
                    const std::vector<Grupo>& grupos,
                    const std::map<int, std::vector<Figura>>& figuras, bool refazer);

// The recorded documents of a group's kind in a close.
std::map<QByteArray, Documento> documentosRegistrados(qint64 id, const Grupo& g,
                                                      const QString& tipo);

// The closes whose current record names a folder, for the check that folder and record agree.
std::vector<qint64> fechamentosDaPasta(const QString& pasta);

// The groups (by lowest company) whose current record is a close's.
QList<int> gruposRegistrados(qint64 id);

QString usuarioDaSessao();

// One transaction of the close's own connection: rolled back unless committed.
class Transacao {
public:
    Transacao();
    ~Transacao();
    Transacao(const Transacao&) = delete;
    Transacao& operator=(const Transacao&) = delete;
    void commit();

private:
    bool m_aberta = true;
};
