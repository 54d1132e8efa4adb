#pragma once
// A small dataset and a layout over it with the shapes the real reports use: a month
// group and a type group (both reprinted on a following page), a zero-height document
// group that keeps a document together and restarts the suppressed document number, a
// running sum per type, per month and for the whole report, and a summary.
#include "platform/report/Report.h"

#include <QString>
#include <memory>
#include <vector>

struct TestRow {
    QString mes, mesExtenso, tipo;
    int idNota;
    QString documento, produto, descricao;
    QString valor; // exact decimal text, as the database sends it
};

std::vector<TestRow> testRows();
std::unique_ptr<plat::report::RowSource> testSource(const std::vector<TestRow>& rows);

// Column boxes (mm) the tests check positions against.
namespace testcols {
constexpr double DocLeft = 0, DocWidth = 20;
constexpr double ProdLeft = 24, ProdWidth = 20;
constexpr double DescLeft = 48, DescWidth = 90;
constexpr double ValorLeft = 150, ValorWidth = 40;
constexpr double DetailHeight = 5;
} // namespace testcols

// The layout; hideProductForTipo: the type-header handler hides the product column and its
// heading for this type text.
std::unique_ptr<plat::report::Report>
makeTestReport(const std::vector<TestRow>& rows,
               const QString& hideProductForTipo = QStringLiteral("B - Saídas"));

// Sum of the decimal texts of rows, computed in cents (the oracle).
QString centsSum(const std::vector<const TestRow*>& rows);
