/*
 * Feeds a report from its source through a row store, in one of two ways. A source with random
 * access gives its row count at open; loadColumns then fills chosen columns and ensureRow adds the
 * rest of a row on demand. A sequential source starts with an empty store that takeNext extends,
 * driven by fetch, which may wait, and readAvailable, which does not. m_stored tells the two ways
 * apart, and m_exhausted and m_cancelled tell how reading ended. A run goes from open to finish,
 * and field lookups by name read row m_current.
 */
#include "platform/report/DataPipeline.h"

#include "platform/app/Exceptions.h"
#include "platform/format/ValueText.h"

#include <QElapsedTimer>

namespace plat::report {

DataPipeline::DataPipeline(const QString& name) : name(name) {}

DataPipeline::~DataPipeline() = default;

void DataPipeline::setSource(std::unique_ptr<RowSource> source) {
    if (m_stored && !m_exhausted)
        cancel();
    m_source = std::move(source);
    m_stored = m_exhausted = m_cancelled = m_open = false;
    m_earlyRows = m_completedRows = 0;
}

void DataPipeline::open() {
    if (!m_source)
        throw Exception(QStringLiteral("O relatório não tem fonte de dados."));
    // The source opens before its generation is compared below, so a change of generation made by
    // opening it also discards the stored rows.
    m_source->open();
    m_open = true;
    if (m_source->sequential()) {
        // A run after the first (print from the preview) finds the rows already here, and
        // goes on reading where the first stopped.
        if (!m_stored || m_cancelled || m_storedGeneration != m_source->generation()) {
            m_rows.reset(m_source->fieldNames(), 0);
            m_earlyRows = m_source->earlyRows();
            m_completedRows = 0;
            m_stored = true;
            m_exhausted = m_cancelled = false;
            m_storedGeneration = m_source->generation();
        }
        m_sourceRow = -1;
        m_current = 0;
        return;
    }
    m_stored = false;
    m_earlyRows = m_completedRows = 0;
    const int n = m_source->rowCount();
    m_rows.reset(m_source->fieldNames(), n);
    m_rowComplete.assign(size_t(n), 0);
    m_sourceRow = -1;
    // Puts the source on its first row; with no rows it is left alone, since the range check
    // fails.
    setCurrentRow(0);
}

bool DataPipeline::fetch(int row, int waitMilliseconds) {
    if (row < m_rows.rowCount()) // laying out pages asks this for every row
        return row >= 0;
    QElapsedTimer clock;
    clock.start();
    while (row >= m_rows.rowCount() && m_stored && !m_exhausted) {
        // Rows that stopped coming must not read as the end of the report.
        if (m_cancelled)
            throw Exception(
                QStringLiteral("A leitura dos dados do relatório %1 foi cancelada.").arg(name));
        // Tested after m_cancelled because cancel clears m_open as well; the other way round, a
        // cancelled run would be reported as closed.
        if (!m_open)
            throw Exception(
                QStringLiteral("Os dados do relatório %1 já foram fechados.").arg(name));
        if (waitMilliseconds >= 0 && !m_source->nextReady()) {
            // The limit covers the whole call, not each row: with 50 ms allowed and 30 gone, the
            // next wait gets 20.
            const qint64 left = waitMilliseconds - clock.elapsed();
            if (left <= 0 || !m_source->waitReady(int(left)))
                return false;
        }
        // Success does not always add a row, as it may only complete an early one, so the loop
        // tests the row count again.
        if (!takeNext())
            break;
    }
    return row >= 0 && row < m_rows.rowCount();
}

int DataPipeline::readAvailable(int milliseconds) {
    if (!m_stored || m_exhausted || m_cancelled || !m_open)
        return 0;
    QElapsedTimer clock;
    clock.start();
    int taken = 0;
    // nextReady is asked first, so that readNext is called only when a row is at hand.
    while (m_source->nextReady() && takeNext()) {
        ++taken;
        // The clock is read only every 256 rows to keep the loop cheap, so even a limit of 0 can
        // take 256 rows. Early rows completed here count as taken too.
        if (taken % 256 == 0 && clock.elapsed() >= milliseconds)
            break;
    }
    return taken;
}

bool DataPipeline::takeNext() {
    if (!m_source->readNext(m_buffer)) {
        m_exhausted = true;
        return false;
    }
    // Early rows come twice: first appended with some cells missing, then again, from row 0 up, to
    // fill them. With 3 early rows, the second coming of row 0 makes m_completedRows 1, and
    // rowComplete is then true for row 0 but not for rows 1 and 2.
    if (const int early = m_source->completedRow(); early >= 0) {
        // The source checked that it is that row; only its late cells are new.
        if (early != m_completedRows || early >= m_rows.rowCount())
            throw Exception(QStringLiteral("A linha %1 do relatório %2 chegou fora de ordem.")
                                .arg(early + 1)
                                .arg(name));
        for (int c : m_source->completedColumns())
            m_rows.set(early, c, m_buffer[size_t(c)]);
        ++m_completedRows;
        return true;
    }
    m_rows.append(m_buffer);
    // The row is already in the store when the handler runs, so a handler that raises loses no
    // row.
    if (onRowsRead && m_rows.rowCount() % 4096 == 0)
        onRowsRead(m_rows.rowCount());
    return true;
}

void DataPipeline::cancel() {
    if (!m_stored || m_exhausted || m_cancelled)
        return;
    // The rows read stay for pages already shown; reading on raises.
    m_cancelled = true;
    // Marked closed before the source is told, so finish does not close it a second time.
    m_open = false;
    if (m_source)
        m_source->close();
}

void DataPipeline::loadColumns(const std::vector<int>& columns) {
    if (columns.empty() || m_stored)
        return;
    for (int r = 0; r < m_rows.rowCount(); ++r) {
        // The buffer is indexed by the source's column number, not by the place in the requested
        // list.
        m_source->readColumns(r, columns, m_buffer);
        for (int c : columns)
            m_rows.set(r, c, m_buffer[size_t(c)]);
    }
    // The loop left the source on the last row (-1 if there were none); recording it makes the
    // next setCurrentRow move the source back.
    m_sourceRow = m_rows.rowCount() - 1;
}

void DataPipeline::ensureRow(int row) {
    if (m_stored || row < 0 || row >= m_rows.rowCount() || m_rowComplete[size_t(row)])
        return;
    std::vector<int> missing;
    for (int c = 0; c < m_rows.columnCount(); ++c)
        if (!m_rows.isLoaded(row, c))
            missing.push_back(c);
    if (!missing.empty()) {
        // Checked only when a cell is missing, so a row loaded whole can still be read after the
        // source is closed.
        if (!m_open)
            throw Exception(
                QStringLiteral("Os dados do relatório %1 já foram fechados.").arg(name));
        m_source->readColumns(row, missing, m_buffer);
        m_sourceRow = row;
        for (int c : missing)
            m_rows.set(row, c, m_buffer[size_t(c)]);
    }
    m_rowComplete[size_t(row)] = 1;
}

QVariant DataPipeline::valueAt(int row, int column) {
    if (row < 0 || row >= m_rows.rowCount())
        return QVariant();
    // For a sequential source ensureRow does nothing: its cells arrive only through takeNext.
    if (!m_rows.isLoaded(row, column))
        ensureRow(row);
    return m_rows.value(row, column);
}

bool DataPipeline::sameValue(int rowA, int rowB, int column) {
    // Unlike valueAt, this does not check the rows' range, so both must exist.
    if (!m_rows.isLoaded(rowA, column))
        ensureRow(rowA);
    if (!m_rows.isLoaded(rowB, column))
        ensureRow(rowB);
    return m_rows.sameValue(rowA, rowB, column);
}

void DataPipeline::setCurrentRow(int row) {
    m_current = row;
    // Reading moves the source too: put it back on the current row for code that reads it
    // (a sequential source has given every row already).
    if (m_source && m_open && !m_stored && row != m_sourceRow && row >= 0 &&
        row < m_rows.rowCount()) {
        m_source->setCurrentRow(row);
        m_sourceRow = row;
    }
}

void DataPipeline::finish() {
    // Rows still coming are not wanted once the run ends; the connection is needed.
    cancel();
    // cancel has already closed a sequential source that was not read to its end. What is still
    // open here is closed only if autoCloseSource asks for it.
    if (autoCloseSource && m_source && m_open) {
        m_source->close();
        m_open = false;
    }
}

int DataPipeline::column(const QString& fieldName) const {
    const int c = m_rows.columnIndex(fieldName);
    if (c < 0)
        throw Exception(QStringLiteral("Campo \"%1\" não encontrado em %2.").arg(fieldName, name));
    return c;
}

QVariant DataPipeline::value(const QString& fieldName) {
    return valueAt(m_current, column(fieldName));
}

bool DataPipeline::isNull(const QString& fieldName) {
    return value(fieldName).isNull();
}

QString DataPipeline::asString(const QString& fieldName) {
    return plat::format::valueText(value(fieldName));
}

double DataPipeline::asFloat(const QString& fieldName) {
    const QVariant v = value(fieldName);
    if (v.isNull())
        return 0.0;
    bool ok = false;
    // Text is read with a decimal point whatever the locale: " 12.5 " gives 12.5, while "12,5" or
    // blank text raises.
    const double d = v.metaType().id() == QMetaType::QString ? v.toString().trimmed().toDouble(&ok)
                                                             : v.toDouble(&ok);
    if (!ok)
        throw EConvertError(
            QStringLiteral("'%1' não é um valor numérico válido").arg(v.toString()));
    return d;
}

} // namespace plat::report
