#pragma once
#include <QString>

// Reads the host's hand-over rows ("*BDE*" names) in n_value order, deletes them, and
// returns them as name=value lines, each ending with CR LF.
QString LerParametrosSessao();
