#pragma once
// The data types of the freight-platform modules WSCargas, WSNFe, WSCTe and WSMDFe: class
// names with their namespaces, arrays and enumerations, as one table for the four.
#include "services/Contratos.h"

namespace Frete {

// Modules of the family, combined as a mask.
enum Modulo : unsigned { C = 1, N = 2, T = 4, M = 8, CNTM = C | N | T | M };

// Defines every type of `modulo` in `catalogo`: enumerations, classes, arrays.
void definirTipos(Contratos::Catalogo& catalogo, unsigned modulo);

// Namespace of the services' result wrappers (and of every return element).
QString nsRetorno();

} // namespace Frete
