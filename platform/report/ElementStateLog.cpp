/*
 * Takes numbered snapshots of the elements and puts them back. record() captures a state and
 * appends its id to the run order, which replay() looks up and applies. Both share m_applied, the
 * id of the state the elements hold, to skip needless work. Snapshots are positional, so the
 * element list must keep its order and the elements must outlive the log.
 */
#include "platform/report/ElementStateLog.h"

#include "platform/report/Element.h"

#include <QHash>

namespace plat::report {

ElementStateLog::ElementStateLog(std::vector<Element*> elements)
    : m_elements(std::move(elements)) {}

int ElementStateLog::capture() {
    State state;
    state.visible.reserve(m_elements.size());
    size_t hash = 0;
    for (const Element* e : m_elements) {
        state.visible.push_back(e->visible);
        hash = hash * 31 + size_t(e->visible);
        if (e->type() == Element::Type::Label) {
            state.captions.push_back(static_cast<const Label*>(e)->caption);
            hash = hash * 31 + qHash(state.captions.back());
        }
    }
    // Most handlers leave the state as they found it.
    if (m_applied >= 0 && m_states[size_t(m_applied)] == state)
        return m_applied;
    int id = -1;
    auto range = m_statesByHash.equal_range(hash);
    // Different states can share a hash, so only a full comparison settles a match.
    for (auto it = range.first; it != range.second && id < 0; ++it)
        if (m_states[size_t(it->second)] == state)
            id = it->second;
    if (id < 0) {
        m_states.push_back(std::move(state));
        id = int(m_states.size()) - 1;
        m_statesByHash.emplace(hash, id);
    }
    m_applied = id;
    return id;
}

// The early return holds only if the elements have not changed since the last capture or apply.
void ElementStateLog::apply(int id) {
    if (id == m_applied)
        return;
    const State& state = m_states[size_t(id)];
    // Captions are stored for labels alone, so they need their own index.
    size_t caption = 0;
    for (size_t i = 0; i < m_elements.size(); ++i) {
        m_elements[i]->visible = state.visible[i];
        if (m_elements[i]->type() == Element::Type::Label)
            static_cast<Label*>(m_elements[i])->caption = state.captions[caption++];
    }
    m_applied = id;
}

int ElementStateLog::record() {
    const int id = capture();
    m_recorded.push_back(id);
    return id;
}

int ElementStateLog::replay(int handler) {
    const int id = m_recorded[size_t(handler)];
    apply(id);
    return id;
}

} // namespace plat::report
