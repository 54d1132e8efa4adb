#pragma once
// The state of a report's elements that band handlers change while a run goes: visibility,
// and the captions of labels. Handlers run only while pages are laid out the first time;
// the log keeps the state each one left, in the order they ran, so that a later walk over a
// page (painting it, once or again) replays the same states without running them. Equal
// states are kept once.
#include <QString>
#include <unordered_map>
#include <vector>

namespace plat::report {

class Element;

class ElementStateLog {
public:
    explicit ElementStateLog(std::vector<Element*> elements);

    // Takes the elements' state as it is now; returns its id.
    int capture();
    // Puts the elements in a state taken before.
    void apply(int id);
    // Takes the state left by the handler that has just run; handlers are numbered in the
    // order they ran. Returns the state's id.
    int record();
    // Puts the elements in the state the handler of that number left; returns its id.
    int replay(int handler);

private:
    struct State {
        std::vector<char> visible;
        std::vector<QString> captions;
        bool operator==(const State&) const = default;
    };

    std::vector<Element*> m_elements;
    std::vector<State> m_states;
    std::unordered_multimap<size_t, int> m_statesByHash;
    std::vector<int> m_recorded;
    int m_applied = -1; // the state the elements are in
};

} // namespace plat::report
