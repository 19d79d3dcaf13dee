#include "data/ResultsFile.h"

#include "common/AppError.h"
#include "common/MessagePump.h"
#include "common/ResultList.h"
#include "common/RunView.h"
#include "data/RecordFields.h"
#include "data/SafeFile.h"
#include "data/TextSink.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace ferrovane {

void writeResultsFile(const QString& path, const ResultsModel& results) {
    const Status written = ReplaceFileWith(path, [&](TextSink& sink) {
        for (int row = 0; row < results.count(); ++row) {
            const BusinessRecord& record = results.record(row);
            for (int field = 0; field < BusinessRecord::FieldCount; ++field) {
                if (field > 0)
                    sink.append(QLatin1StringView("^"));
                appendField(sink, record.values[size_t(field)]);
            }
            // The place id rides along as an 18th field, which readers of 17 ignore: a resumed
            // task then knows the places it already listed.
            if (record.hasPlaceId && !record.placeId.isEmpty()) {
                sink.append(QLatin1StringView("^"));
                appendField(sink, record.placeId);
            }
            sink.append(QLatin1StringView("\r\n"));
        }
    });
    if (!written.ok())
        throw AppError(written.errorText());
}

void readResultsFile(const QString& path, ResultList& results, RunView& view) {
    view.setStatusText(RunView::ActivityPanel, QStringLiteral("Wait...loading items..."));
    view.showNow(); // the read that follows keeps the window busy
    ProcessMessages();
    if (QFile::exists(path)) {
        QString error;
        std::vector<BusinessRecord> rows;
        const auto read = ForEachFileLine(
            path,
            [&](QStringView line) {
                BusinessRecord& record = rows.emplace_back();
                int field = 0;
                qsizetype start = 0; // where the next field begins; -1 after the last one
                while (field < BusinessRecord::FieldCount && start >= 0) {
                    const qsizetype at = line.indexOf(u'^', start);
                    const qsizetype end = at < 0 ? line.size() : at;
                    record.values[size_t(field++)] = line.sliced(start, end - start).toString();
                    start = at < 0 ? -1 : at + 1;
                }
                if (field < BusinessRecord::FieldCount) {
                    rows.pop_back();
                    return;
                }
                if (start >= 0) {
                    const qsizetype at = line.indexOf(u'^', start);
                    record.placeId =
                        line.sliced(start, (at < 0 ? line.size() : at) - start).toString();
                    record.hasPlaceId = !record.placeId.isEmpty();
                }
            },
            &error,
            [&](qsizetype lines) {
                // A row has 17 fields, so at least 16 separators and a line break: a file of
                // short lines never makes room for more rows than it can hold.
                const qint64 rowsThatFit = QFileInfo(path).size() / BusinessRecord::FieldCount;
                rows.reserve(size_t(std::min<qint64>(lines, rowsThatFit)));
            });
        if (!read)
            throw AppError(error);
        results.addLoaded(std::move(rows));
    }
    view.setStatusText(RunView::CountPanel,
                       QString::number(results.count()) + QStringLiteral(" items listed"));
    ProcessMessages();
    view.setStatusText(RunView::ActivityPanel, QString());
    ProcessMessages();
}

} // namespace ferrovane
