/*
 * Queues pairs of routines in one shared list, runs each pending start-up once in registration
 * order, and later runs the finishes of started units backwards before emptying the list.
 */
#include "platform/dbwidgets/DeferredUnits.h"

#include <vector>

namespace plat::dbwidgets {

namespace {
struct Unit {
    std::function<void()> startup;
    std::function<void()> finish;
    bool started = false;
};
std::vector<Unit>& units() {
    static std::vector<Unit> list;
    return list;
}
} // namespace

void registerUnit(std::function<void()> startup, std::function<void()> finish) {
    units().push_back(Unit{std::move(startup), std::move(finish), false});
}

void runDeferredInitialization() {
    for (Unit& u : units()) {
        if (u.started)
            continue;
        if (u.startup)
            u.startup();
        // Set only once startup has returned, so a unit whose startup throws stays pending and its
        // finish is skipped.
        u.started = true;
    }
}

void runDeferredFinalization() {
    auto& list = units();
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if (it->started && it->finish)
            it->finish();
    list.clear();
}

bool finalizationPending() {
    for (const Unit& u : units())
        if (u.started)
            return true;
    return false;
}

} // namespace plat::dbwidgets
