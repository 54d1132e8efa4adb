#pragma once
// Short questions to the server about the current session; nothing is cached.
#include <QDateTime>
#include <QImage>
#include <QString>
#include <memory>

QDateTime DataHoraServidor();
int EmpresaAtual();
QString NomeEmpresa(double codigo);
// The current company's logo when it is a Windows bitmap; never fails.
std::unique_ptr<QImage> LogotipoEmpresa();
QString UsuarioBanco();
bool TemPermissao(const QString& acao, const QString& janela);

// Only the letters a to z become capitals.
QString MaiusculasAscii(const QString& s);
