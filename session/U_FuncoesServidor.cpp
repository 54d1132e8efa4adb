/*
 * Asks the server small questions over the shared "Data_Base" alias. Each question uses a query of
 * its own, so no state is kept here and an answer holds for the moment it was asked. The current
 * company lives on the server: the logo query reads it there, while NomeEmpresa takes the code
 * from its caller.
 */
#include "session/U_FuncoesServidor.h"

#include "platform/app/Exceptions.h"
#include "platform/db/Query.h"

#include <QBuffer>
#include <QImageReader>

using plat::db::Query;

QDateTime DataHoraServidor() {
    Query q(nullptr, QStringLiteral("Data_Base"));
    // LOCALTIMESTAMP(0) is the start of the current transaction in the session's time zone,
    // rounded to whole seconds.
    q.setSql({QStringLiteral("SELECT LOCALTIMESTAMP(0) AS \"Data\"")});
    q.open();
    return q.fieldByName(QStringLiteral("Data")).asDateTime();
}

int EmpresaAtual() {
    Query q(nullptr, QStringLiteral("Data_Base"));
    q.setSql({QStringLiteral("SELECT pkg_brexo.get_empresa() AS empresa")});
    q.open();
    return int(q.fieldByName(QStringLiteral("EMPRESA")).asInteger());
}

QString MaiusculasAscii(const QString& s) {
    QString out = s;
    // A plain offset: 'c' is 99, less 97 plus 65 gives 67, 'C'. Accented letters fall outside the
    // range, so "ação" becomes "AçãO".
    for (QChar& c : out)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
    return out;
}

QString NomeEmpresa(double codigo) {
    // Zero and negative codes stand for all companies and cost no query; a code not found gives an
    // empty string.
    if (codigo <= 0)
        return QStringLiteral("<Todas>");
    Query q(nullptr, QStringLiteral("Data_Base"));
    q.setSql({QStringLiteral("SELECT razao_social AS nome FROM brexo_fis.empresa"),
              QStringLiteral(" WHERE codigo_empresa = CAST(:empresa AS numeric)")});
    q.paramByName(QStringLiteral("empresa")).setAsFloat(codigo);
    q.open();
    return q.isEmpty() ? QString()
                       : MaiusculasAscii(q.fieldByName(QStringLiteral("NOME")).asString());
}

std::unique_ptr<QImage> LogotipoEmpresa() {
    try {
        Query q(nullptr, QStringLiteral("Data_Base"));
        q.setSql({QStringLiteral("SELECT logotipo FROM brexo_fis.empresa"),
                  QStringLiteral(" WHERE codigo_empresa = pkg_brexo.get_empresa()")});
        q.open();
        if (q.isEmpty() || q.fieldByName(QStringLiteral("LOGOTIPO")).isNull())
            return nullptr;
        QByteArray data = q.fieldByName(QStringLiteral("LOGOTIPO")).asBytes();
        // Only Windows bitmaps are logos; anything else is no logo.
        if (!data.startsWith("BM"))
            return nullptr;
        QBuffer buffer(&data);
        // The format is fixed to BMP, not detected, and the reader opens the buffer itself.
        // Damaged data gives a null image, tested below.
        QImageReader reader(&buffer, "BMP");
        auto image = std::make_unique<QImage>(reader.read());
        if (image->isNull())
            return nullptr;
        return image;
    } catch (const plat::Exception&) {
        return nullptr;
    }
}

QString UsuarioBanco() {
    Query q(nullptr, QStringLiteral("Data_Base"));
    // session_user: the login user, also while the BREXO_USER role is set
    q.setSql({QStringLiteral("SELECT session_user AS \"USER\"")});
    q.open();
    return q.fieldByName(QStringLiteral("USER")).asString();
}

bool TemPermissao(const QString& acao, const QString& janela) {
    Query q(nullptr, QStringLiteral("Data_Base"));
    // The casts fix both parameters as text, so PostgreSQL need not infer their types to pick the
    // function.
    q.setSql({QStringLiteral(
        "SELECT brexo.tem_permissao(CAST(:acao AS text), CAST(:janela AS text)) AS ok")});
    q.paramByName(QStringLiteral("acao")).setAsString(acao);
    q.paramByName(QStringLiteral("janela")).setAsString(janela);
    q.open();
    return q.fieldByName(QStringLiteral("OK")).value().toBool();
}
