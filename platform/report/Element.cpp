/*
 * Constructs the elements' common base and builds the Arial fonts for text elements, which start
 * at 10 points, neither bold nor italic.
 */
#include "platform/report/Element.h"

namespace plat::report {

Element::Element(Type type, const QString& name) : m_type(type), m_name(name) {}

Element::~Element() = default;

QFont TextElement::defaultFont() {
    return arial(10);
}

QFont TextElement::arial(double points, bool bold, bool italic) {
    QFont f(QStringLiteral("Arial"));
    f.setPointSizeF(points);
    f.setBold(bold);
    f.setItalic(italic);
    return f;
}

} // namespace plat::report
