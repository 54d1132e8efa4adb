// The compact row store keeps every value type it is given, and shares repeated values.
#include "platform/report/RowStore.h"

#include <QDateTime>
#include <gtest/gtest.h>

using namespace plat::report;

TEST(RowStore, KeepsValuesOfEveryType) {
    RowStore store;
    store.reset({"texto", "inteiro", "real", "data_hora", "data", "nulo", "bytes", "logico"});
    const QDateTime dt(QDate(2024, 2, 29), QTime(23, 59, 58, 123));
    const std::vector<QVariant> row = {QStringLiteral("MARÇO    "),
                                       qlonglong(-42),
                                       2.5,
                                       dt,
                                       QDate(1999, 12, 31),
                                       QVariant(),
                                       QByteArray("\x00\x01", 2),
                                       true};
    store.append(row);
    store.append({QStringLiteral("1"), 1, QVariant(), QVariant(), QVariant(), QVariant(),
                  QVariant(), false});
    ASSERT_EQ(store.rowCount(), 2);
    EXPECT_EQ(store.columnIndex("DATA_HORA"), 3);
    EXPECT_EQ(store.columnIndex("Texto"), 0);
    EXPECT_EQ(store.columnIndex("outro"), -1);
    for (int c = 0; c < store.columnCount(); ++c) {
        if (c == 3)
            continue;
        EXPECT_EQ(store.value(0, c), row[size_t(c)]) << c;
    }
    // a date and time comes back as it reads on the wall, whatever zone it was made in
    const QDateTime lida = store.value(0, 3).toDateTime();
    EXPECT_EQ(lida.date(), dt.date());
    EXPECT_EQ(lida.time(), dt.time());
    EXPECT_TRUE(store.isNull(0, 5));
    EXPECT_TRUE(store.isNull(1, 2));

    EXPECT_TRUE(store.sameValue(0, 1, 5));  // null and null
    EXPECT_FALSE(store.sameValue(0, 1, 2)); // 2.5 and null
    EXPECT_FALSE(store.sameValue(0, 1, 0));

    Decimal d;
    EXPECT_TRUE(store.decimal(0, 1, d));
    EXPECT_EQ(d.toString(), QStringLiteral("-42"));
    EXPECT_TRUE(store.decimal(0, 2, d));
    EXPECT_EQ(d.toString(), QStringLiteral("2.5"));
    EXPECT_TRUE(store.decimal(1, 2, d)); // null sums as zero
    EXPECT_TRUE(d.isZero());
    EXPECT_FALSE(store.decimal(0, 0, d));
    EXPECT_TRUE(store.decimal(1, 0, d));
    EXPECT_EQ(d.toString(), QStringLiteral("1"));
}

TEST(RowStore, RepeatedValuesShareTheirBytes) {
    RowStore store;
    store.reset({"tipo", "descricao", "valor"});
    const QString tipo[] = {QStringLiteral("ICMS - INSUMOS Escriturado"),
                            QStringLiteral("FATURAMENTO - Saídas Beneficiadas")};
    const int rows = 50000;
    for (int r = 0; r < rows; ++r)
        store.append({tipo[(r / 7) % 2],
                      QStringLiteral("Produto de descrição longa número %1").arg(r / 3),
                      QStringLiteral("%1.%2").arg(r).arg(r % 100, 2, 10, QLatin1Char('0'))});
    // Three offsets per row, a description per three rows, an amount per row.
    EXPECT_LT(store.memoryBytes(), size_t(rows) * 60); // a QVariant per cell would be ~170
    EXPECT_EQ(store.value(rows - 1, 0).toString(), tipo[((rows - 1) / 7) % 2]);
    EXPECT_EQ(store.value(rows - 1, 2).toString(), QStringLiteral("49999.99"));
    EXPECT_TRUE(store.sameValue(0, 7 * 2, 0));
    EXPECT_FALSE(store.sameValue(0, 7, 0));
}
