/*
 * Encodes appended text as UTF-8 into a 1 MiB buffer that goes to the device whenever the next
 * piece would overflow it, counting every byte and keeping the first failure. replaceFile drives
 * it: a QSaveFile is opened, produce appends through the sink, and the file is committed only
 * after a successful flush.
 */
#include "data/TextSink.h"

#include "common/Utilities.h"

#include <QDir>
#include <QSaveFile>

namespace ferrovane {

namespace {

// 1 << 20 = 1,048,576 bytes; larger pieces bypass the buffer.
constexpr qsizetype BufferSize = 1 << 20;

} // namespace

TextSink::TextSink(QIODevice& device)
    : m_device(device) {
    m_buffer.reserve(BufferSize);
}

bool TextSink::flush() {
    if (!m_failed && !m_buffer.isEmpty()) {
        // A short write or -1 marks the sink failed; nothing is written after that.
        if (m_device.write(m_buffer) != m_buffer.size())
            m_failed = true;
    }
    m_buffer.clear();
    return !m_failed;
}

void TextSink::reserve(qsizetype bytes) {
    // 1,000,000 bytes buffered plus 60,000 more passes 1,048,576, so the buffer is written out
    // first.
    if (m_buffer.size() + bytes > BufferSize)
        flush();
}

void TextSink::append(QStringView text) {
    if (m_failed)
        return;
    // Only before any byte: the mark itself raises m_total to 3, so the recursive call below
    // cannot add it twice.
    if (m_total == 0 && text.startsWith(QChar(char16_t(0xFEFF))))
        appendBytes("\xEF\xBB\xBF");
    if (HasLoneSurrogate(text)) {
        const QString clean = WellFormedText(text);
        append(QStringView(clean));
        return;
    }
    // UTF-8 needs at most three bytes per UTF-16 unit. A piece of 400,000 units could need
    // 1,200,000 bytes, more than the buffer, so it is encoded whole and written directly.
    const qsizetype worst = text.size() * 3;
    if (worst > BufferSize) {
        flush();
        appendBytes(text.toUtf8());
        return;
    }
    reserve(worst);
    const qsizetype old = m_buffer.size();
    // Grown by the worst case, then cut back to what the encoder wrote: "a€" reserves 6 bytes and
    // keeps 4.
    m_buffer.resize(old + worst);
    char* end = m_encoder.appendToBuffer(m_buffer.data() + old, text);
    const qsizetype written = end - m_buffer.constData();
    m_buffer.truncate(written);
    m_total += written - old;
}

void TextSink::append(QLatin1StringView text) {
    appendBytes(QByteArrayView(text.data(), text.size()));
}

void TextSink::appendBytes(QByteArrayView bytes) {
    if (m_failed)
        return;
    // Counted before writing, so expectedTotal() is the size the file should have had.
    m_total += bytes.size();
    if (bytes.size() > BufferSize) {
        flush();
        if (!m_failed && m_device.write(bytes.data(), bytes.size()) != bytes.size())
            m_failed = true;
        return;
    }
    reserve(bytes.size());
    m_buffer.append(bytes);
}

namespace {

Status replaceFile(const QString& path, const std::function<void(TextSink&)>& produce,
                   bool ownerOnly) {
    QSaveFile file(path);
    // Unbuffered, so a short write (a full disk) shows in write()'s count: a buffered one is
    // flushed by commit(), which does not notice it and would rename a truncated file.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return Status::failure(QStringLiteral("Cannot create file \"%1\". %2")
                                   .arg(QDir::toNativeSeparators(path), file.errorString()));
    if (ownerOnly && !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return Status::failure(QStringLiteral("Cannot create file \"%1\". %2")
                                   .arg(QDir::toNativeSeparators(path), file.errorString()));
    TextSink sink(file);
    produce(sink);
    // The device's own error when it has one, else a short write told with the expected byte
    // count.
    if (!sink.flush())
        return Status::failure(
            QStringLiteral("Cannot write file \"%1\". %2")
                .arg(QDir::toNativeSeparators(path),
                     file.error() != QFileDevice::NoError
                         ? file.errorString()
                         : QStringLiteral("Not all of its %1 bytes could be written; the disk may "
                                          "be full.")
                               .arg(sink.expectedTotal())));
    if (!file.commit())
        return Status::failure(QStringLiteral("Cannot write file \"%1\". %2")
                                   .arg(QDir::toNativeSeparators(path), file.errorString()));
    return Status::success();
}

} // namespace

Status ReplaceFileWith(const QString& path, const std::function<void(TextSink&)>& produce) {
    return replaceFile(path, produce, false);
}

Status replacePrivateFileWith(const QString& path, const std::function<void(TextSink&)>& produce) {
    return replaceFile(path, produce, true);
}

} // namespace ferrovane
