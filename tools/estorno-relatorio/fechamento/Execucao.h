#pragma once
// The close's process pool: each group and kind runs in a process of its own (the batch tool
// in its hidden group mode, on one connection), at most N at once. See Execucao.cpp for the
// protocol between the close and its group processes.
#include "tools/estorno-relatorio/Saida.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <sys/types.h>
#include <vector>

class Execucao {
public:
    struct Tarefa {
        QString grupo; // the group's folder name, for the progress
        QString nome;  // the group's and the kind's
        QStringList argumentos;
        // Filled in by rodar().
        pid_t pid = 0;
        int codigo = -1;
        bool terminada = false; // sent SIGTERM by the pool, not failed on its own
        QByteArray saida;       // the record, from the process's standard output
        QByteArray erros;       // its standard error
        int fdSaida = -1, fdErros = -1;
    };

    // servidorLeitura: the standby the groups read from, or empty.
    explicit Execucao(const QByteArray& servidorLeitura);

    // Runs every task, at most paralelo at once; stops at the first failure or signal, ending
    // the others. Returns Saida::Ok, or the code to leave with; raises the interruption's
    // message on a signal.
    Saida rodar(std::vector<Tarefa>& tarefas, int paralelo, const QString& oque);

private:
    void iniciar(Tarefa& t);
    void mostrar(const std::vector<Tarefa>& tarefas, const QString& oque) const;

    QByteArray m_servidorLeitura;
    bool m_terminal;
};
