#pragma once
// Start-up and shut-down of the web-service contracts and the JSON units.

namespace Servicos {

// Registers the contract modules in their order (interfaces, operations, records, data
// types), creates the shared JSON values and builds the five JSON field maps. A second call
// does nothing.
void Registrar();

// Frees the JSON values and maps and empties the interface and type registries; Registrar
// may run again afterwards.
void Liberar();

} // namespace Servicos
