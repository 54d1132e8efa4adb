#pragma once
// What tests share to drive programs and wait on things: run a program and tell its exit from
// a crash, wait until a condition holds or a deadline passes, and an administrator's login of
// the test server that can hold a transaction (and its locks) open.
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <functional>

struct Resultado {
    int codigo = -1;       // the exit code, when it exited
    bool caiu = false;     // ended by a signal or not started
    bool terminou = false; // ended before the deadline
    QString saida, erro;
    QByteArray saidaBruta; // standard output as written (a PDF or a spreadsheet there)
};

struct Execucao {
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    QString pasta;                          // working folder; empty: the test's
    std::function<void(QProcess&)> durante; // runs once the program has started
    std::function<void()> noFilho;          // runs in the child just before the program
    int prazoMs = 300000;
};

Resultado rodarPrograma(const QString& programa, const QStringList& args,
                        const Execucao& execucao = {});

// Polls condicao every 50 ms until it holds (true) or prazoMs passes (false).
bool esperarAte(const std::function<bool()>& condicao, int prazoMs = 60000);

// A superuser connection of the test's own, to the test server's database banco.
class Administrador {
public:
    explicit Administrador(const QString& banco);
    ~Administrador();
    Administrador(const Administrador&) = delete;
    Administrador& operator=(const Administrador&) = delete;
    // Runs sql; the first value of its first row, or empty. Throws std::runtime_error.
    QString exec(const QString& sql) const;

private:
    QString m_nome;
};
