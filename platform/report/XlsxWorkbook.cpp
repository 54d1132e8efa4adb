/*
 * Turns a libxlsxwriter error code into an exception with a Portuguese sentence, grouping codes
 * that mean the same to the user.
 */
#include "platform/report/XlsxWorkbook.h"

namespace plat::report::xlsx {

// Success returns at once, so callers can wrap each library call directly in check().
void check(lxw_error error, const QString& fileName) {
    if (error == LXW_NO_ERROR)
        return;
    QString reason;
    switch (error) {
    case LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED:
        reason = QStringLiteral("um texto passa de 32.767 caracteres, o máximo de uma célula");
        break;
    case LXW_ERROR_CREATING_XLSX_FILE:
        reason = QStringLiteral("o arquivo não pôde ser criado");
        break;
    // Creating and reading temporary files share one reason, which points to the folder where they
    // are kept.
    case LXW_ERROR_CREATING_TMPFILE:
    case LXW_ERROR_READING_TMPFILE:
        reason = QStringLiteral("falha nos arquivos temporários da pasta de destino");
        break;
    case LXW_ERROR_MEMORY_MALLOC_FAILED:
        reason = QStringLiteral("memória insuficiente");
        break;
    case LXW_ERROR_ZIP_FILE_OPERATION:
    case LXW_ERROR_ZIP_PARAMETER_ERROR:
    case LXW_ERROR_ZIP_BAD_ZIP_FILE:
    case LXW_ERROR_ZIP_INTERNAL_ERROR:
    case LXW_ERROR_ZIP_FILE_ADD:
    case LXW_ERROR_ZIP_CLOSE:
        reason = QStringLiteral("falha ao compactar a planilha");
        break;
    default:
        // the library's own text is English: the code is enough to look it up
        reason = QStringLiteral("erro %1 da gravação de planilhas").arg(int(error));
    }
    // Both values go into a single arg call, so a "%2" inside the file name stays as it is instead
    // of being replaced by the reason.
    throw Exception(
        QStringLiteral("Não foi possível gravar a planilha %1: %2.").arg(fileName, reason));
}

} // namespace plat::report::xlsx
