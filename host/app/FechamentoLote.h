#pragma once
// The month close of the batch tool: every report of every CNPJ group the user may see,
// written whole into one folder or not at all, and recorded in the plug-in's tables; and the
// later check of a closed month against what was recorded. Each returns the tool's exit
// code (4: the month changed since it was closed); database and file errors are raised as
// plat::Exception.
#include <QCommandLineParser>
#include <QList>

// The options the three modes take (the last four run a group in a process of its own and
// stay out of the help).
QList<QCommandLineOption> opcoesFechamento();

int executarFechamento(const QCommandLineParser& args);
int executarConferir(const QCommandLineParser& args);
// One group, run by the close in a process of its own.
int executarGrupoDoFechamento(const QCommandLineParser& args);
