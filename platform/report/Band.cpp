/*
 * Creates the elements of a band and ties them to it and to its report. The typed add methods make
 * their element through add, which hands ownership to adopt, and then fill its fields through the
 * raw pointer that comes back. That pointer stays good as long as the band lives, because the band
 * keeps its elements by unique_ptr and growing the vector does not move them.
 */
#include "platform/report/Band.h"

#include "platform/report/Report.h"

namespace plat::report {

Band::Band(Kind kind, Report* report, Group* group)
    : m_kind(kind), m_report(report), m_group(group) {}

Band::~Band() = default;

void Band::adopt(std::unique_ptr<Element> element) {
    // The band is set before registration, so the report gets an element that already knows where
    // it belongs. Both steps come before the move, which leaves the local pointer empty.
    element->m_band = this;
    m_report->registerElement(element.get());
    m_elements.push_back(std::move(element));
}

Label* Band::addLabel(const QString& name, const Box& box, const QString& caption,
                      const QFont& font, Qt::Alignment alignment) {
    Label* e = add<Label>(name);
    e->box = box;
    e->caption = caption;
    e->font = font;
    e->alignment = alignment;
    return e;
}

DBText* Band::addDBText(const QString& name, const QString& fieldName, const Box& box,
                        const QFont& font, Qt::Alignment alignment, const QString& displayFormat) {
    DBText* e = add<DBText>(name);
    e->fieldName = fieldName;
    e->box = box;
    e->font = font;
    e->alignment = alignment;
    e->displayFormat = displayFormat;
    return e;
}

DBCalc* Band::addDBCalc(const QString& name, const QString& fieldName, const Box& box,
                        const QFont& font, Qt::Alignment alignment, const QString& displayFormat,
                        Group* resetGroup) {
    DBCalc* e = add<DBCalc>(name);
    e->fieldName = fieldName;
    e->box = box;
    e->font = font;
    e->alignment = alignment;
    e->displayFormat = displayFormat;
    e->resetGroup = resetGroup;
    return e;
}

SystemVariable* Band::addSystemVariable(const QString& name, SystemVariable::Kind kind,
                                        const Box& box, const QFont& font, Qt::Alignment alignment,
                                        const QString& displayFormat) {
    SystemVariable* e = add<SystemVariable>(name, kind);
    e->box = box;
    e->font = font;
    e->alignment = alignment;
    e->displayFormat = displayFormat;
    return e;
}

Image* Band::addImage(const QString& name, const Box& box) {
    Image* e = add<Image>(name);
    e->box = box;
    return e;
}

Line* Band::addHorizontalLine(const QString& name, double left, double top, double width,
                              double weight) {
    Line* e = add<Line>(name, Line::Orientation::Horizontal);
    // The box carries only place and length, and the thickness goes into weight: left 10, top 5
    // and width 80 give the box {10, 5, 80, 0}.
    e->box = Box{left, top, width, 0};
    e->weight = weight;
    return e;
}

Line* Band::addVerticalLine(const QString& name, double left, double top, double height,
                            double weight) {
    Line* e = add<Line>(name, Line::Orientation::Vertical);
    // Here the length is the box's height and its width is 0.
    e->box = Box{left, top, 0, height};
    e->weight = weight;
    return e;
}

Shape* Band::addShape(const QString& name, const Box& box, const QColor& fill) {
    Shape* e = add<Shape>(name);
    e->box = box;
    e->fill = fill;
    return e;
}

// Both bands keep this group's address, so a Group must stay where it was built; Band's deleted
// copy operations already rule out copying or moving it. The group is still under construction
// here, so Band's constructor may store the pointer but not read through it.
Group::Group(Report* report, const QString& name, const QString& breakField)
    : breakField(breakField), m_name(name), m_header(Band::Kind::GroupHeader, report, this),
      m_footer(Band::Kind::GroupFooter, report, this) {}

} // namespace plat::report
