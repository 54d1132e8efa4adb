#pragma once
// Settles what a crash left between a month folder and its record. The close records first
// and then puts its folder in place (its hidden folder, marked with the close's id, renamed to
// the month's name). A close stopped between the two leaves a record whose folder is still
// hidden: the next close or check of that folder finishes the rename, so both see the same.
#include <QString>

// The month folder as a path, refusing a symbolic link (or anything but a folder) in its
// place: nothing is ever followed out of the closes' folder.
void recusarLigacao(const QString& alvo);

// For each close recorded as current with alvo as its folder: the folder is in place and
// marked with its id, or its marked hidden folder is put in place now. Raises plat::Exception
// when the recorded folder is lost (unless refazer: a close made again replaces it), and
// ErroDeArgumento when another run is still writing it.
void acertarPasta(const QString& alvo, bool refazer);
