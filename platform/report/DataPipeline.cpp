#include "platform/report/DataPipeline.h"

#include "platform/app/Exceptions.h"
#include "platform/report/DisplayFormat.h"

namespace plat::report {

DataPipeline::DataPipeline(const QString& name) : name(name) {}

DataPipeline::~DataPipeline() = default;

void DataPipeline::setSource(std::unique_ptr<RowSource> source) {
    m_source = std::move(source);
}

void DataPipeline::setQuery(plat::db::Query* query) {
    setSource(std::make_unique<QueryRowSource>(query));
}

void DataPipeline::load() {
    if (!m_source)
        throw Exception(QStringLiteral("O relatório não tem fonte de dados."));
    m_source->open();
    m_rows.reset(m_source->fieldNames());
    const int n = m_source->rowCount();
    m_rows.reserve(n);
    std::vector<QVariant> values;
    for (int r = 0; r < n; ++r) {
        m_source->readRow(r, values);
        m_rows.append(values);
    }
    setCurrentRow(0);
}

void DataPipeline::setCurrentRow(int row) {
    if (row == m_current)
        return;
    m_current = row;
    if (m_source && row >= 0 && row < m_rows.rowCount())
        m_source->setCurrentRow(row);
}

void DataPipeline::finish() {
    if (autoCloseSource && m_source)
        m_source->close();
}

int DataPipeline::column(const QString& fieldName) const {
    const int c = m_rows.columnIndex(fieldName);
    if (c < 0)
        throw Exception(QStringLiteral("Campo \"%1\" não encontrado em %2.").arg(fieldName, name));
    return c;
}

QVariant DataPipeline::value(const QString& fieldName) const {
    const int c = column(fieldName);
    if (m_current < 0 || m_current >= m_rows.rowCount())
        return QVariant();
    return m_rows.value(m_current, c);
}

bool DataPipeline::isNull(const QString& fieldName) const {
    return value(fieldName).isNull();
}

QString DataPipeline::asString(const QString& fieldName) const {
    return defaultText(value(fieldName));
}

double DataPipeline::asFloat(const QString& fieldName) const {
    const QVariant v = value(fieldName);
    if (v.isNull())
        return 0.0;
    bool ok = false;
    const double d = v.metaType().id() == QMetaType::QString ? v.toString().trimmed().toDouble(&ok)
                                                             : v.toDouble(&ok);
    if (!ok)
        throw EConvertError(
            QStringLiteral("'%1' não é um valor numérico válido").arg(v.toString()));
    return d;
}

} // namespace plat::report
