#pragma once
// The batch tool's command line, read once into one struct before anything connects: which
// mode, and each mode's arguments checked as far as they can be without a server.
#include "tools/estorno-relatorio/Saida.h"

#include <QList>
#include <QString>
#include <QStringList>

struct Opcoes {
    enum class Modo {
        Ajuda,
        Versao,
        Relatorio,       // one report as PDF, CSV or XLSX
        LinhaE111,       // --efd: the month's E111 line
        AplicarEfd,      // --aplicar-efd: the month's adjustments written into an EFD file
        VerificarEfd,    // --verificar-efd: the check of an EFD file on its own
        Fechamento,      // --fechamento
        Conferir,        // --conferir
        GrupoFechamento, // one group of a close, in a process of its own
        VerificarBanco,  // --verificar-banco
        VersaoBanco,     // --versao-banco
        AtualizarBanco,  // --atualizar-banco
    };
    Modo modo = Modo::Relatorio;

    // The period as typed: the year is read against the server's year once connected.
    QString ano;
    QString mes; // "00" to "12"

    // A single run and --efd.
    int empresa = 0;
    bool credito = false;   // --tipo credito
    bool analitico = false; // --forma analitico
    QString pdf, csv, xlsx, efd;

    // --aplicar-efd and --verificar-efd (efdEntrada is the file checked).
    QString efdEntrada, efdSaida;
    // With --aplicar-efd, and with --pasta-efd in the close.
    bool e113 = false;
    bool omitirFaltantes = false;

    // The close and the check.
    QString pasta;
    int paralelo = 2;
    QList<int> empresas; // --empresas, sorted, each once; empty: every visible company
    bool refazer = false;
    QString pastaEfd; // the ERP's EFD files, one per group: each applied into its group's folder

    // A group of the close (hidden options, set by the close itself).
    int grupoEmpresa = 0;
    bool somenteRegistro = false;
    QString posicaoPrincipal;
    qint64 processoPai = 0;
};

// Reads argv (the program's name first). Raises ErroDeArgumento with the message to show.
Opcoes lerOpcoes(const QStringList& argumentos);

// The text of --help.
QString textoDeAjuda();
