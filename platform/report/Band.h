#pragma once
// A band of a layout: a strip of elements printed as a unit. Heights are millimetres; a
// stretching band grows to show its word-wrapped texts whole.
#include "platform/report/Element.h"

#include <functional>
#include <memory>
#include <vector>

namespace plat::report {

class Report;
class Group;

class Band {
public:
    enum class Kind { PageHeader, GroupHeader, Detail, GroupFooter, Summary, PageFooter };

    Band(Kind kind, Report* report, Group* group = nullptr);
    ~Band();
    Band(const Band&) = delete;
    Band& operator=(const Band&) = delete;

    Kind kind() const { return m_kind; }
    Group* group() const { return m_group; }
    Report* report() const { return m_report; }

    double height = 0;
    bool stretch = false;
    // Runs each time the band is about to print (a group header also when it is reprinted
    // on a following page). It may change the visibility and captions of elements; the
    // change holds until changed again.
    std::function<void()> beforePrint;

    // Adds an element; names are unique within the report.
    template <class T, class... Args> T* add(Args&&... args) {
        auto element = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = element.get();
        adopt(std::move(element));
        return raw;
    }
    Label* addLabel(const QString& name, const Box& box, const QString& caption,
                    const QFont& font = TextElement::defaultFont(),
                    Qt::Alignment alignment = Qt::AlignLeft);
    DBText* addDBText(const QString& name, const QString& fieldName, const Box& box,
                      const QFont& font = TextElement::defaultFont(),
                      Qt::Alignment alignment = Qt::AlignLeft,
                      const QString& displayFormat = QString());
    DBCalc* addDBCalc(const QString& name, const QString& fieldName, const Box& box,
                      const QFont& font = TextElement::defaultFont(),
                      Qt::Alignment alignment = Qt::AlignRight,
                      const QString& displayFormat = QString(), Group* resetGroup = nullptr);
    SystemVariable* addSystemVariable(const QString& name, SystemVariable::Kind kind,
                                      const Box& box,
                                      const QFont& font = TextElement::defaultFont(),
                                      Qt::Alignment alignment = Qt::AlignLeft,
                                      const QString& displayFormat = QString());
    Image* addImage(const QString& name, const Box& box);
    Line* addHorizontalLine(const QString& name, double left, double top, double width,
                            double weight = 0.75);
    Line* addVerticalLine(const QString& name, double left, double top, double height,
                          double weight = 0.75);
    Shape* addShape(const QString& name, const Box& box, const QColor& fill);

    const std::vector<std::unique_ptr<Element>>& elements() const { return m_elements; }

private:
    void adopt(std::unique_ptr<Element> element);

    Kind m_kind;
    Report* m_report;
    Group* m_group;
    std::vector<std::unique_ptr<Element>> m_elements;
};

// A group breaks when the value of its field changes (and whenever an outer group breaks).
class Group {
public:
    Group(Report* report, const QString& name, const QString& breakField);
    const QString& name() const { return m_name; }

    QString breakField;
    // The header prints again at the top of a following page while the group continues.
    bool reprintOnSubsequentPage = false;
    // The whole group instance moves to a new page when it does not fit on the current one
    // (unless it would not fit on an empty page either).
    bool keepTogether = false;

    Band& header() { return m_header; }
    Band& footer() { return m_footer; }
    const Band& header() const { return m_header; }
    const Band& footer() const { return m_footer; }

private:
    QString m_name;
    Band m_header;
    Band m_footer;
};

} // namespace plat::report
