#pragma once

#include "common/Status.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringEncoder>
#include <QStringView>

#include <functional>
#include <optional>

class QIODevice;

namespace ferrovane {

// Encodes text as UTF-8 into a buffer of fixed size that is written out whenever it fills, so
// a large file is never built in memory as a whole. After the first failed write everything
// is dropped and failed() tells. Every piece is encoded whole: a lone surrogate (a high one
// ending the piece included) becomes U+FFFD where it stands, so the encoder never holds half a
// character over into the next piece, where bytes written past it would break it. A file whose
// text begins with U+FEFF gets the UTF-8 mark first, or a reader would take the character
// for the mark and drop it.
class TextSink final {
public:
    explicit TextSink(QIODevice& device);

    void append(QStringView text);
    void append(QLatin1StringView text);
    void appendBytes(QByteArrayView bytes);
    // Writes what is buffered; false when a write failed (now or before).
    bool flush();
    bool failed() const { return m_failed; }
    qint64 expectedTotal() const { return m_total; }

private:
    void reserve(qsizetype bytes);

    QIODevice& m_device;
    QByteArray m_buffer;
    QStringEncoder m_encoder{QStringEncoder::Utf8};
    qint64 m_total = 0;
    bool m_failed = false;
};

// Replaces the file safely (as ReplaceFile) with what produce appends to the sink. Nothing
// when it worked, else the error text, which names the file.
Status ReplaceFileWith(const QString& path, const std::function<void(TextSink&)>& produce);

// The same for a file that may hold a secret: the new file is readable and writable by its
// owner only (0600) before anything is written to it.
Status replacePrivateFileWith(const QString& path, const std::function<void(TextSink&)>& produce);

} // namespace ferrovane
