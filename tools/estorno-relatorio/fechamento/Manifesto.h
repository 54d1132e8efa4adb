#pragma once
// The month folder's proof of itself: manifesto.sha256 (every file as sha256sum lists it, so
// that `sha256sum -c manifesto.sha256` checks the folder), and the hidden mark that names the
// close whose folder it is, so that a folder and its record can be told to agree after a crash.
#include <QString>

void escreverManifesto(const QString& pastaMes);

// ".fechamento" in the folder: the close's id.
void marcarPasta(const QString& pasta, qint64 idFechamento);
// The id the folder's mark names; 0 without a mark.
qint64 marcaDaPasta(const QString& pasta);
