#pragma once
// The grid pack's deferred unit start-up and finish routines for a library: units queue
// their routines, the library runs the start-ups after load and the finishes (in reverse
// order) before unload.
#include <functional>

namespace plat::dbwidgets {

void registerUnit(std::function<void()> startup, std::function<void()> finish);
void runDeferredInitialization();
// Runs the finish routines of started units in reverse order and empties the list.
void runDeferredFinalization();
bool finalizationPending();

} // namespace plat::dbwidgets
