#pragma once
// Settings the library needs only for connections it opens itself: server, user,
// password and the BREXO_USER role password. Read from an INI file (ESTORNO_CONFIG, or
// "estorno.ini" beside the executable) and overridden by ESTORNO_* environment variables.
// Never written to a log or shown.
#include <QString>

struct Configuracao {
    QString serverName;
    QString userName;
    QString password;
    QString rolePassword;

    static Configuracao carregar();
    static QString caminhoArquivo();
};
