#pragma once

#include <QString>
#include <QStringList>

#include <memory>

namespace ferrovane {

// Cuts S at every exact occurrence of Separator. Pieces are never trimmed; an empty
// Separator, or one that does not occur, gives S as the only piece.
QStringList Split(const QString& s, const QString& separator);

// Repairs UTF-8 read as code page 1252 for a few letters, drops simple tags and entities,
// turns line breaks into blanks, removes brackets and double quotes, and trims.
QString CleanText(const QString& s);

// Percent-encodes a query value: every character but A-Z, a-z, 0-9, "-", ".", "_" and "~" as
// the upper-case "%XX" escapes of its UTF-8 bytes.
QString URLEncode(const QString& s);

// The text with every surrogate that is not part of a pair replaced by U+FFFD; no UTF encodes
// a lone one.
QString WellFormedText(QStringView text);
bool HasLoneSurrogate(QStringView text);

int CountChar(const QString& s, QChar c);

// Removes every CR and LF, then trims characters up to U+0020 from both ends.
QString StripLineBreaks(const QString& s);

// Removes characters up to U+0020 from both ends (the program's notion of trimming).
QString TrimControls(const QString& s);

// Upper-cases the letters a to z only; every other character stays as it is.
QString UpperCaseAscii(const QString& s);

// Compares two texts code unit by code unit with only a-z folded to A-Z.
int CompareTextAscii(const QString& a, const QString& b);
int CompareTextAscii(QStringView a, QStringView b);

// First position of needle in haystack at or after from, with a-z matching A-Z; -1 if none
// (an empty needle never occurs).
qsizetype IndexOfAsciiCaseless(const QString& haystack, const QString& needle, qsizetype from = 0);

// The caller's working text for ExtractTagValue: a whole reply plus the position it has been
// read up to. Copies are cheap (the text is shared), so a caller can save and restore it.
class WorkingText final {
public:
    WorkingText() = default;
    explicit WorkingText(QString text)
        : m_text(std::move(text)) {}

    QString remaining() const { return m_text.mid(m_pos); }
    qsizetype position() const { return m_pos; }
    const QString& whole() const { return m_text; }
    // Exact-case test on the text that has not been read yet.
    bool contains(const QString& needle) const;
    // First position of needle (a-z caseless) in the text not read yet; -1 if none.
    qsizetype indexOf(const QString& needle) const;

private:
    friend QString ExtractTagValue(const QString&, const QString&, WorkingText&);
    friend QString ExtractQuotedValue(const QString&, WorkingText&);
    // Where each marker was last searched for and found. The text never changes, so a marker
    // found at p is the first one from every position up to p, and a marker missing from p
    // on is missing from every later position: a walk that moves forward searches each part
    // of the text for a marker once, however often it asks (copies share what was learnt).
    struct MarkerMemo;
    qsizetype find(const QString& needle, bool caseless) const;
    // The first double quote from the current position on that is not escaped; -1 if none.
    qsizetype findClosingQuote() const;

    QString m_text;
    qsizetype m_pos = 0;
    mutable std::shared_ptr<MarkerMemo> m_memo;
};

// Finds StartMarker (a-z caseless) in the working text, then EndMarker after it, and returns
// the text between them. The working text then begins at the end marker. A missing start
// marker leaves it unchanged; a missing end marker leaves it just after the start marker.
QString ExtractTagValue(const QString& startMarker, const QString& endMarker, WorkingText& working);

// ExtractTagValue for a string of a service reply, whose start marker ends at its opening
// quote: the value ends at the next double quote that is not escaped (one preceded by an odd
// number of backslashes). The value is returned as written, escapes and all.
QString ExtractQuotedValue(const QString& startMarker, WorkingText& working);

// Decodes the escapes of a string of a service reply: \" \\ \/ \b \f \n \r \t and \uXXXX,
// a character beyond U+FFFF written as a pair of them. A \u escape that is malformed or gives a
// surrogate without its other half becomes U+FFFD; any other backslash stays as written.
QString DecodeEscapes(const QString& text);

} // namespace ferrovane
