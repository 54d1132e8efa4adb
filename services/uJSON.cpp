/*
 * Implements a root value type whose equality is object identity, the boolean and null kinds
 * derived from it, and one shared instance each of false, true and null. Iniciar creates the
 * shared instances and Finalizar destroys them; the static getters hand out plain pointers that
 * own nothing and are null outside that span. Constructor and destructor of the root keep a
 * process-wide count, which includes the shared values.
 */
#include "services/uJSON.h"

#include <atomic>

namespace uJSON {

namespace {
std::atomic<int> g_instancias{0};

struct Compartilhados {
    std::unique_ptr<_Boolean> falso;
    std::unique_ptr<_Boolean> verdadeiro;
    std::unique_ptr<NULL_> nulo;
};
Compartilhados g_compartilhados;
} // namespace

NotImplmentedFeature::~NotImplmentedFeature() = default;

TZAbstractObject::TZAbstractObject() {
    ++g_instancias;
}

TZAbstractObject::~TZAbstractObject() {
    --g_instancias;
}

int TZAbstractObject::instances() {
    return g_instancias;
}

bool TZAbstractObject::equals(const TZAbstractObject* Value) const {
    return Value != nullptr && Value == this;
}

// NULL_ does not override this, so cloning a null value raises; _Boolean does and returns a
// separate object with the same value.
std::unique_ptr<TZAbstractObject> TZAbstractObject::Clone() const {
    throw NotImplmentedFeature(QStringLiteral("Rotina Não Implementada"));
}

QString TZAbstractObject::toString() const {
    return QString::asprintf("%s <%p>", ClassName().toUtf8().constData(),
                             static_cast<const void*>(this));
}

QString TZAbstractObject::ClassName() const {
    return QStringLiteral("TZAbstractObject");
}

quintptr TZAbstractObject::hash() const {
    return reinterpret_cast<quintptr>(this);
}

bool TZAbstractObject::instanceOf(const TZAbstractObject* Value) const {
    return Value != nullptr;
}

_Boolean::_Boolean(bool b) : fvalue(b) {}

std::unique_ptr<_Boolean> _Boolean::create(bool b) {
    return std::make_unique<_Boolean>(b);
}

std::unique_ptr<TZAbstractObject> _Boolean::Clone() const {
    return create(fvalue);
}

QString _Boolean::toString() const {
    return fvalue ? QStringLiteral("true") : QStringLiteral("false");
}

QString _Boolean::ClassName() const {
    return QStringLiteral("_Boolean");
}

_Boolean* _Boolean::_TRUE() {
    return g_compartilhados.verdadeiro.get();
}

_Boolean* _Boolean::_FALSE() {
    return g_compartilhados.falso.get();
}

_Boolean* _Boolean::valueOf(bool b) {
    return b ? _TRUE() : _FALSE();
}

// Compares by kind, not identity: a null pointer and a separately created NULL_ both count as
// equal.
bool NULL_::equals(const TZAbstractObject* Value) const {
    return Value == nullptr || dynamic_cast<const NULL_*>(Value) != nullptr;
}

QString NULL_::toString() const {
    return QStringLiteral("null");
}

QString NULL_::ClassName() const {
    return QStringLiteral("NULL");
}

NULL_* NULL_::instance() {
    return g_compartilhados.nulo.get();
}

void Iniciar() {
    // nulo is created last, so its presence means all three exist and a repeated call changes
    // nothing.
    if (g_compartilhados.nulo)
        return;
    g_compartilhados.falso = _Boolean::create(false);
    g_compartilhados.verdadeiro = _Boolean::create(true);
    g_compartilhados.nulo = std::make_unique<NULL_>();
}

// Pointers obtained earlier from valueOf or instance dangle after this.
void Finalizar() {
    g_compartilhados.falso.reset();
    g_compartilhados.verdadeiro.reset();
    g_compartilhados.nulo.reset();
}

} // namespace uJSON
