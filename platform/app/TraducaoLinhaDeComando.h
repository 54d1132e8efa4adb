#pragma once
// Portuguese for the texts of Qt's command-line parser (the help's headings and the argument
// errors), so that the programs answer in the user's language without Qt's translation files.
#include <QTranslator>
#include <cstring>
#include <utility>

// Installed with QCoreApplication::installTranslator before the parser runs.
class TraducaoLinhaDeComando : public QTranslator {
public:
    bool isEmpty() const override { return false; }

    QString translate(const char* contexto, const char* texto, const char* = nullptr,
                      int = -1) const override {
        if (std::strcmp(contexto, "QCommandLineParser") != 0)
            return {};
        static const std::pair<const char*, const char*> tabela[] = {
            {"Usage: %1", "Uso: %1"},
            {"[options]", "[opções]"},
            {"Options:", "Opções:"},
            {"Arguments:", "Argumentos:"},
            {"Displays help on commandline options.", "Mostra esta ajuda."},
            {"Displays help including Qt specific options.",
             "Mostra esta ajuda e as opções próprias do Qt."},
            {"Displays version information.", "Mostra a versão."},
            {"Unknown option '%1'.", "Opção desconhecida: '%1'."},
            {"Unknown options: %1.", "Opções desconhecidas: %1."},
            {"Missing value after '%1'.", "Falta o valor depois de '%1'."},
            {"Unexpected value after '%1'.", "'%1' não leva valor."},
        };
        for (const auto& [original, traducao] : tabela)
            if (std::strcmp(texto, original) == 0)
                return QString::fromUtf8(traducao);
        return {};
    }
};
