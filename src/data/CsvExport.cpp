#include "data/CsvExport.h"

#include "common/ResultsModel.h"
#include "data/ExportColumns.h"
#include "data/TextSink.h"

namespace ferrovane {

void writeCsv(TextSink& sink, const ResultsModel& results, const std::vector<bool>& rows,
              const QString& exportFields, const QString& delimiter) {
    const QStringList& captions = ResultsModel::captions();
    const QList<int> columns = ChosenColumns(exportFields, captions);
    const QLatin1StringView lineEnd("\r\n");
    sink.appendBytes("\xEF\xBB\xBF");
    const auto writeLine = [&](const auto& valueOf) {
        for (qsizetype i = 0; i < columns.size(); ++i) {
            if (i > 0)
                sink.append(delimiter);
            // Escaped here, where every value is written: a quote inside a value would shift
            // the later columns, and a formula would run when the file is opened.
            sink.append(csvField(valueOf(columns.at(i))));
        }
        sink.append(lineEnd);
    };
    writeLine([&](int c) -> const QString& { return captions.at(c); });
    for (int row = 0; row < results.count(); ++row) {
        if (!rows[size_t(row)])
            continue;
        const BusinessRecord& record = results.record(row);
        writeLine([&](int c) -> const QString& { return record.values[size_t(c)]; });
    }
}

Status saveCsvFile(const QString& path, const ResultsModel& results, const std::vector<bool>& rows,
                   const QString& exportFields, const QString& delimiter) {
    return ReplaceFileWith(
        path, [&](TextSink& sink) { writeCsv(sink, results, rows, exportFields, delimiter); });
}

} // namespace ferrovane
