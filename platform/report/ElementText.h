#pragma once
// What the text elements of a report print in a run: a label its caption, a field its value
// in a row as its display format says, a sum its running total, a system variable the run's
// date or its page. It knows which column each field reads, and where each running sum and
// each field that leaves repeated values blank keeps its state during a walk over pages.
#include "platform/report/Decimal.h"

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <unordered_map>
#include <vector>

namespace plat::report {

class DBCalc;
class DBText;
class DataPipeline;
class Element;
class Report;
class RowStore;

// What the texts of a page depend on besides their rows, carried along a walk over pages.
struct RunningValues {
    std::vector<Decimal> sums;    // one per sum, in the order of ElementText::sums()
    std::vector<int> lastPrinted; // one per field of ElementText::suppressed(): its last row
    int page = 0;
};

// The column of a field in a run's rows; raises, naming the element and the report, when
// the rows have no such field.
int columnOfField(const RowStore& rows, const QString& field, const QString& owner,
                  const QString& reportName);

class ElementText {
public:
    // Raises when an element reads a field the rows lack.
    ElementText(Report& report, const QDateTime& printDateTime);

    // The text of an element for a row; without running values, sums read zero and the page
    // is the first.
    QString text(const Element* element, int row, const RunningValues* values);
    // Page counts print once the count is known.
    void setPageCount(int pages) { m_pageCount = pages; }
    // Whether a page prints the page count.
    bool printsPageCount() const { return m_printsPageCount; }

    const std::vector<DBCalc*>& sums() const { return m_sums; }
    int sumColumn(size_t sum) const { return m_sumColumns[sum]; }
    const std::vector<DBText*>& suppressed() const { return m_suppressed; }
    // The column a field element reads, and its place among the suppressed() ones.
    int column(const Element* field) const { return m_fieldColumns.at(field); }
    int suppressedIndex(const Element* field) const { return m_suppressedIndex.at(field); }
    // Columns that laying out pages reads for every row: the summed ones and those of the
    // wrapped texts of stretching bands.
    std::vector<int> layoutColumns() const;

private:
    QString systemText(const Element* variable, int page) const;

    DataPipeline& m_pipeline;
    QLocale m_locale;
    QDateTime m_printDateTime;
    int m_pageCount = -1; // -1 while pages are being counted
    bool m_printsPageCount = false;
    std::unordered_map<const Element*, int> m_fieldColumns;
    std::vector<DBCalc*> m_sums;
    std::vector<int> m_sumColumns;
    std::unordered_map<const Element*, int> m_sumIndex;
    std::vector<DBText*> m_suppressed;
    std::unordered_map<const Element*, int> m_suppressedIndex;
};

} // namespace plat::report
