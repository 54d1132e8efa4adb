// Prints an SQL file with its :NAME parameters written in, for the benchmarks' shell scripts
// (COPY of the report's statement):
//   sql-com-valores FILE NAME=text...      e.g. CODIGO_EMPRESA=1 ANO=2026 "MES='00'"
//   sql-com-valores --consulta NAME NAME=text...   a computation as the library sends it
//                                                  (its blocks in place), e.g.
//                                                  Qr_RelatorioAnalitico
#include "reports/estorno/ConsultasEstorno.h"
#include "tests/support/SqlComValores.h"

#include <QFile>
#include <cstdio>
#include <cstring>
#include <exception>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FILE NAME=text...\n", argv[0]);
        return 2;
    }
    QString texto;
    int primeiroValor = 2;
    if (std::strcmp(argv[1], "--consulta") == 0) {
        if (argc < 3) {
            std::fprintf(stderr, "usage: %s --consulta NAME NAME=text...\n", argv[0]);
            return 2;
        }
        try {
            texto = Estorno::linhasConsulta(argv[2]).join(QLatin1Char('\n'));
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s: %s\n", argv[2], e.what());
            return 1;
        }
        primeiroValor = 3;
    } else {
        QFile arquivo(QString::fromLocal8Bit(argv[1]));
        if (!arquivo.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "%s: %s\n", argv[1], qPrintable(arquivo.errorString()));
            return 1;
        }
        texto = QString::fromUtf8(arquivo.readAll());
    }
    QMap<QString, QString> valores;
    for (int i = primeiroValor; i < argc; ++i) {
        const QString par = QString::fromLocal8Bit(argv[i]);
        const qsizetype igual = par.indexOf(QLatin1Char('='));
        if (igual <= 0) {
            std::fprintf(stderr, "not NAME=text: %s\n", argv[i]);
            return 2;
        }
        valores.insert(par.left(igual).toUpper(), par.mid(igual + 1));
    }
    try {
        const QByteArray sql = sqlComValores(texto, valores).toUtf8();
        std::fwrite(sql.constData(), 1, size_t(sql.size()), stdout);
        std::fputc('\n', stdout);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", argv[1], e.what());
        return 1;
    }
    return 0;
}
