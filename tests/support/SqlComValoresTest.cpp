// The statement with its parameters written in: only what the session layer binds is
// replaced, and a parameter without a value is an error, not a guess.
#include "tests/support/SqlComValores.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace {

const QMap<QString, QString> kValores{{QStringLiteral("ANO"), QStringLiteral("2026")},
                                      {QStringLiteral("MES"), QStringLiteral("'00'")}};

TEST(SqlComValores, WritesInEveryOccurrenceAndLeavesTheRestAsTheServerReadsIt) {
    const struct {
        const char* instrucao;
        const char* esperado;
    } casos[] = {
        {"SELECT :ANO + :ano, CAST(:MES AS text)", "SELECT 2026 + 2026, CAST('00' AS text)"},
        {"SELECT x::numeric, a[1:2], ':ANO', \"c:MES\", $q$ :ANO $q$",
         "SELECT x::numeric, a[1:2], ':ANO', \"c:MES\", $q$ :ANO $q$"},
        {"SELECT :ANO -- :CODIGO_EMPRESA\n/* :X */ FROM t", "SELECT 2026 \n  FROM t"},
        {"SELECT 'it''s :MES', :MES_EXTENSO_NAO", nullptr},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.instrucao);
        if (!c.esperado) {
            EXPECT_THROW(sqlComValores(QString::fromUtf8(c.instrucao), kValores),
                         std::invalid_argument);
            continue;
        }
        EXPECT_EQ(sqlComValores(QString::fromUtf8(c.instrucao), kValores).toStdString(),
                  c.esperado);
    }
}

TEST(SqlComValores, NamesTheMissingParameterAndRefusesAQuestionMarkOfTheStatement) {
    try {
        sqlComValores(QStringLiteral("SELECT :ANO, :CODIGO_EMPRESA"), kValores);
        FAIL() << "no error";
    } catch (const std::invalid_argument& e) {
        EXPECT_NE(std::string(e.what()).find(":CODIGO_EMPRESA"), std::string::npos) << e.what();
    }
    // The session layer marks parameters with '?': one in the text would take a value.
    EXPECT_THROW(sqlComValores(QStringLiteral("SELECT '?', :ANO"), kValores),
                 std::invalid_argument);
}

} // namespace
