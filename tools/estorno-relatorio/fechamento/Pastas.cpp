/*
 * Compares the closes the database records for a folder with the mark found inside it, and repairs
 * the one difference that can be repaired: a folder still under its hidden name. The path is
 * checked for a link before anything in it is read. Each recorded id is then settled by itself,
 * and the first one that cannot be settled ends the run with an exception.
 */
#include "tools/estorno-relatorio/fechamento/Pastas.h"

#include "platform/app/Exceptions.h"
#include "platform/report/OutputFolder.h"
#include "tools/estorno-relatorio/Saida.h"
#include "tools/estorno-relatorio/fechamento/Manifesto.h"
#include "tools/estorno-relatorio/fechamento/RegistroBanco.h"

#include <QFileInfo>

void recusarLigacao(const QString& alvo) {
    try {
        plat::report::OutputFolder::refuseNonFolder(alvo);
    } catch (const plat::Exception& e) {
        // The message is kept and the type changed, so a bad path is reported as an error in the
        // arguments.
        throw ErroDeArgumento(e.message());
    }
}

void acertarPasta(const QString& alvo, bool refazer) {
    recusarLigacao(alvo);
    for (const qint64 id : fechamentosDaPasta(alvo)) {
        // A folder closed before folders were marked has no mark: it is its close's.
        const qint64 marca = QFileInfo::exists(alvo) ? marcaDaPasta(alvo) : -1;
        // For close 42, marks 42 and 0 pass. Mark 41, or -1 for a folder that does not exist, goes
        // on to look for the hidden folder.
        if (marca == id || marca == 0)
            continue;
        bool feito = false;
        try {
            // The mark decides which hidden folder is taken, so one left by another close is not
            // put in this one's place.
            feito = plat::report::OutputFolder::adoptHidden(
                alvo, [id](const QString& oculta) { return marcaDaPasta(oculta) == id; });
        } catch (const plat::report::OutputFolder::Busy&) {
            throw ErroDeArgumento(
                QStringLiteral("outra execução está gravando a pasta %1 (fechamento %2); "
                               "espere que ela termine")
                    .arg(alvo)
                    .arg(id));
        } catch (const plat::Exception& e) {
            throw plat::Exception(QStringLiteral("O fechamento %1 está registrado na pasta %2, "
                                                 "que ficou oculta quando a execução parou. %3")
                                      .arg(id)
                                      .arg(alvo, e.message()));
        }
        if (feito) {
            erro(QStringLiteral("a pasta %1 do fechamento %2 foi posta no lugar: a execução que a "
                                "gravou parou entre o registro e a pasta")
                     .arg(alvo)
                     .arg(id));
            continue;
        }
        // With refazer the loop goes on without the folder, as the new close will replace it.
        if (!refazer)
            throw plat::Exception(
                QStringLiteral(
                    "O fechamento %1 está registrado na pasta %2, mas a pasta não tem os "
                    "arquivos dele (não existe, ou é de outro fechamento). Restaure-a "
                    "de uma cópia, ou feche o mês de novo com --refazer.")
                    .arg(id)
                    .arg(alvo));
    }
}
