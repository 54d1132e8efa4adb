/*
 * Produces the text each element prints for a given row and set of running values. The constructor
 * resolves field names to column numbers once and gives sums and suppressed fields their indexes;
 * text() then uses these lookups for every call. System variables take their text from the print
 * time, the page and the page count. Elements must therefore be in the report, with their fields
 * set, before this object is built.
 */
#include "platform/report/ElementText.h"

#include "platform/app/Exceptions.h"
#include "platform/format/DisplayFormat.h"
#include "platform/format/ValueText.h"
#include "platform/report/Report.h"

namespace plat::report {

// Throws instead of returning a negative column, so callers can use the result directly; the
// message names the field, its owner and the report.
int columnOfField(const RowStore& rows, const QString& field, const QString& owner,
                  const QString& reportName) {
    const int column = rows.columnIndex(field);
    if (column < 0)
        throw Exception(QStringLiteral("Campo \"%1\" (%2) não existe nos dados de %3.")
                            .arg(field, owner, reportName));
    return column;
}

ElementText::ElementText(Report& report, const QDateTime& printDateTime)
    : m_pipeline(report.pipeline()), m_locale(report.locale), m_printDateTime(printDateTime) {
    const RowStore& rows = m_pipeline.rows();
    for (Element* e : report.allElements()) {
        if (e->type() == Element::Type::DBText) {
            auto* field = static_cast<DBText*>(e);
            m_fieldColumns[e] = columnOfField(rows, field->fieldName, e->name(), report.name());
            if (field->suppressRepeatedValues) {
                // The index is read before the push, so it is the field's position in
                // m_suppressed: the first one gets 0.
                m_suppressedIndex[e] = int(m_suppressed.size());
                m_suppressed.push_back(field);
            }
        } else if (e->type() == Element::Type::DBCalc) {
            auto* sum = static_cast<DBCalc*>(e);
            // m_sums, m_sumColumns and the sums in RunningValues share this index, so the two
            // pushes must stay together.
            m_sumIndex[e] = int(m_sums.size());
            m_sums.push_back(sum);
            m_sumColumns.push_back(columnOfField(rows, sum->fieldName, e->name(), report.name()));
        } else if (e->type() == Element::Type::SystemVariable) {
            const auto kind = static_cast<SystemVariable*>(e)->kind;
            m_printsPageCount = m_printsPageCount || kind == SystemVariable::Kind::PageCount ||
                                kind == SystemVariable::Kind::PageSetDesc;
        }
    }
}

// Columns of the sums, plus those of wrapped fields in stretching bands, where the text affects
// the band's height. A column may appear twice.
std::vector<int> ElementText::layoutColumns() const {
    std::vector<int> columns = m_sumColumns;
    for (const auto& [e, column] : m_fieldColumns)
        if (static_cast<const DBText*>(e)->wordWrap && e->band()->stretch)
            columns.push_back(column);
    return columns;
}

QString ElementText::text(const Element* e, int row, const RunningValues* values) {
    switch (e->type()) {
    case Element::Type::Label:
        return static_cast<const Label*>(e)->caption;
    case Element::Type::DBText: {
        // A negative row means there is no current row, so the field stays blank.
        if (row < 0)
            return QString();
        const auto* field = static_cast<const DBText*>(e);
        return plat::format::formatValue(m_pipeline.valueAt(row, m_fieldColumns.at(e)),
                                         field->displayFormat, m_locale);
    }
    case Element::Type::DBCalc: {
        const auto* sum = static_cast<const DBCalc*>(e);
        // The total is passed on as exact decimal text, and without running values it counts as 0.
        const QString total =
            values ? values->sums[size_t(m_sumIndex.at(e))].toString() : QStringLiteral("0");
        if (sum->displayFormat.isEmpty())
            return plat::format::valueText(total, QMetaType(QMetaType::Double), m_locale);
        return plat::format::formatNumber(total, sum->displayFormat, m_locale);
    }
    case Element::Type::SystemVariable:
        return systemText(e, values ? values->page : 0);
    default:
        return QString();
    }
}

QString ElementText::systemText(const Element* e, int page) const {
    const auto* variable = static_cast<const SystemVariable*>(e);
    // A negative page count means the total is not known yet; until then an ellipsis stands in its
    // place.
    const bool counted = m_pageCount >= 0;
    switch (variable->kind) {
    case SystemVariable::Kind::PrintDateTime:
        return plat::format::formatDateTime(m_printDateTime,
                                            variable->displayFormat.isEmpty()
                                                ? QStringLiteral("dd/mm/yyyy hh:nn")
                                                : variable->displayFormat,
                                            m_locale);
    case SystemVariable::Kind::PrintDate:
        return plat::format::formatDateTime(m_printDateTime,
                                            variable->displayFormat.isEmpty()
                                                ? QStringLiteral("dd/mm/yyyy")
                                                : variable->displayFormat,
                                            m_locale);
    case SystemVariable::Kind::PageNumber:
        // Pages are counted from 0, so page 2 prints as 3.
        return QString::number(page + 1);
    case SystemVariable::Kind::PageCount:
        return counted ? QString::number(m_pageCount) : QStringLiteral("…");
    case SystemVariable::Kind::PageSetDesc:
        return counted ? QStringLiteral("Página %1 de %2").arg(page + 1).arg(m_pageCount)
                       : QStringLiteral("Página %1 de … (contando)").arg(page + 1);
    }
    return QString();
}

} // namespace plat::report
