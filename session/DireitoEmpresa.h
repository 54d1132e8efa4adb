#pragma once
// The company right, asked in one place: every run (window, print, batch, E111, month
// close) passes here before its first statement. The host's own rule decides
// (brexo.permissao_empresa); nothing is cached, so a right revoked a moment ago is refused.
#include "platform/app/Exceptions.h"

#include <QList>
#include <QString>

namespace DireitoEmpresa {

// The user may not see the company, or it does not exist (the two are told apart so that
// a typing error reads as one).
class SemPermissao : public plat::Exception {
public:
    using plat::Exception::Exception;
    ~SemPermissao() override;
};

inline const QString kBancoPadrao = QStringLiteral("Data_Base");

bool visivel(int empresa, const QString& banco = kBancoPadrao);
// Raises SemPermissao: "a empresa N não existe" or "o usuário não tem permissão para ver a
// empresa N".
void exigirVisivel(int empresa, const QString& banco = kBancoPadrao);
// Raises SemPermissao naming every company of the list the user may not see:
// "o usuário não tem permissão para ver as empresas 3, 125 (de <oque>)".
void exigirTodasVisiveis(const QList<int>& empresas, const QString& oque,
                         const QString& banco = kBancoPadrao);
// Every company the user may see, in code order; empty when none.
QList<int> visiveis(const QString& banco = kBancoPadrao);
// What a run is refused with when the user may see no company at all.
QString semNenhuma();

} // namespace DireitoEmpresa
