#pragma once
// The pieces of a line of the EFD ICMS/IPI file: its fields between "|", amounts with a
// decimal comma (kept in cents), dates ddmmaaaa and the access key of an electronic document.
#include <QByteArray>
#include <QDate>
#include <QString>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

namespace Estorno::Efd {

// The fields of "|REG|a|b|": [0] is REG (field 01 of the layout), so field n is [n - 1].
// Empty for a line that does not start and end with "|".
std::vector<std::string_view> campos(std::string_view linha);
// Field n of the layout from campos(), or empty when the line has fewer.
std::string_view campo(const std::vector<std::string_view>& c, size_t n);
// The line with some of its fields (by their number in the layout) replaced.
QByteArray comCampos(std::string_view linha, const std::map<int, QByteArray>& novos);
// The register of the line ("C170"), or empty when the line is not "|XXXX|...".
std::string_view registro(std::string_view linha);
// A register's name as the key of a count: its four characters.
inline quint32 chaveRegistro(std::string_view reg) {
    return (quint32(quint8(reg[0])) << 24) | (quint32(quint8(reg[1])) << 16) |
           (quint32(quint8(reg[2])) << 8) | quint32(quint8(reg[3]));
}

// "1234,56", "12,5", "0" in cents; nothing for any other text (a sign, a point, a thousands
// separator, more than two decimals, blanks, an empty field).
std::optional<qint64> centavos(std::string_view texto);
// Cents as the file writes them: "1234,56", "0,00".
QByteArray textoValor(qint64 centavos);
std::optional<QDate> data(std::string_view ddmmaaaa);
QByteArray textoData(QDate data);
// The digits of a text, in order ("11.222.333/0001-81" -> "11222333000181").
QByteArray digitos(std::string_view texto);
// A document number or series as two spellings of it compare: digits without leading
// zeros ("001" and "1"), other text trimmed and in capitals; empty counts as "0".
QByteArray numeroNormalizado(std::string_view texto);
// An access key of an electronic document: 44 digits whose last is the mod-11 check digit of
// the other 43.
bool chaveValida(std::string_view chave);
// The series and the number written in a valid key (positions 23-25 and 26-34).
int serieDaChave(std::string_view chave);
qint64 numeroDaChave(std::string_view chave);

inline std::string_view vista(const QByteArray& b) {
    return std::string_view(b.constData(), size_t(b.size()));
}
inline QByteArray bytes(std::string_view t) {
    return QByteArray(t.data(), qsizetype(t.size()));
}

inline QString texto(std::string_view latin1) {
    return QString::fromLatin1(latin1.data(), qsizetype(latin1.size()));
}

} // namespace Estorno::Efd
