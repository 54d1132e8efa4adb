#pragma once
// The contract modules, each registering its interfaces and data types. Servicos::Registrar
// runs them once, in this order.

namespace WSCargas {
void Registrar();
}
namespace WSNFe {
void Registrar();
}
namespace WSCTe {
void Registrar();
}
namespace WSMDFe {
void Registrar();
}
namespace ApisulLog {
void Registrar();
}
namespace WSIntegracaoRavex {
void Registrar();
}
namespace WS_CEP {
void Registrar();
}
namespace WS_MDE {
void Registrar();
}
namespace WS_PamCard {
void Registrar();
}
namespace U_WSIntegracaoCTF {
void Registrar();
}
namespace InvoiceCareServices1 {
void Registrar();
}
namespace U_AverbacaoSeguroATM {
void Registrar();
}
namespace WSIntegracaoSafeTrace {
void Registrar();
}
namespace U_RoterizacaoVisilogWS {
void Registrar();
}
