/*
 * Text helpers for reading service replies and building requests: surrogate repair, splitting,
 * cleanup, percent-encoding, case folding and comparison limited to a-z, and decoding of reply
 * string escapes. WorkingText is a read cursor over one reply. ExtractTagValue and
 * ExtractQuotedValue search from its position and move it forward. The searches go through find
 * and findClosingQuote, which consult a memo shared by copies of the cursor. Because m_text is set
 * once and only m_pos moves, past results stay usable.
 */
#include "common/Utilities.h"

#include <QUrl>

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

namespace ferrovane {

namespace {

// Subtracts the gap between the two ranges (32) for a-z only. Every other unit passes unchanged,
// accented letters included.
inline char16_t foldAscii(char16_t c) {
    return (c >= u'a' && c <= u'z') ? char16_t(c - (u'a' - u'A')) : c;
}

// The next surrogate at or after from that is not part of a pair; -1 when there is none.
qsizetype nextLoneSurrogate(QStringView text, qsizetype from) {
    const qsizetype size = text.size();
    for (qsizetype i = from; i < size; ++i) {
        const char16_t c = text[i].unicode();
        if (!QChar::isSurrogate(c))
            continue;
        // A low surrogate reaching here has no high half before it, since valid pairs are skipped
        // whole. A high one is lone at the end or before a non-low unit. Example: for high, low,
        // low, index 0 pairs with 1 and the call returns 2.
        if (!QChar::isHighSurrogate(c) || i + 1 == size ||
            !QChar::isLowSurrogate(text[i + 1].unicode()))
            return i;
        // Steps over the low half of a valid pair so it is not judged again as a lone low
        // surrogate.
        ++i;
    }
    return -1;
}

} // namespace

bool HasLoneSurrogate(QStringView text) {
    // Surrogates are rare: one quick pass finds none in nearly every text.
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.isSurrogate(); }) &&
           nextLoneSurrogate(text, 0) >= 0;
}

QString WellFormedText(QStringView text) {
    QString clean = text.toString();
    // One forward pass is enough: writing U+FFFD at i leaves the units after i as they were, so
    // later pairs are judged the same.
    for (qsizetype i = nextLoneSurrogate(clean, 0); i >= 0; i = nextLoneSurrogate(clean, i + 1))
        clean[i] = QChar::ReplacementCharacter;
    return clean;
}

QStringList Split(const QString& s, const QString& separator) {
    QStringList pieces;
    // Without this, indexOf would match the empty separator at from itself, and from would never
    // advance.
    if (separator.isEmpty()) {
        pieces.append(s);
        return pieces;
    }
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = s.indexOf(separator, from, Qt::CaseSensitive);
        // The tail after the last separator is always added, so a trailing separator gives an
        // empty last piece: Split("a,b,", ",") gives "a", "b", "".
        if (at < 0) {
            pieces.append(s.mid(from));
            return pieces;
        }
        pieces.append(s.mid(from, at - from));
        from = at + separator.size();
    }
}

QString CleanText(const QString& s) {
    // Order matters: "&amp;nbsp;" must become "&nbsp;" before the blank replacement runs,
    // and "&nbsp;-&nbsp;" must go whole before single "&nbsp;" turn into blanks.
    static const std::array<std::pair<QString, QString>, 25> steps = {{
        {QStringLiteral(u"\u00C3\u00A4"), QStringLiteral(u"\u00E4")},
        {QStringLiteral("&#39;"), QStringLiteral("'")},
        {QStringLiteral(u"\u00E2\u20AC\u2122"), QStringLiteral("'")},
        {QStringLiteral(u"\u00C3\u00BC"), QStringLiteral(u"\u00FC")},
        {QStringLiteral(u"\u00C3\u00AB"), QStringLiteral(u"\u00EB")},
        {QStringLiteral(u"\u00C3\u00AF"), QStringLiteral(u"\u00EF")},
        {QStringLiteral(u"\u00C3\u00B6"), QStringLiteral(u"\u00F6")},
        {QStringLiteral(u"\u00C3\u00A9"), QStringLiteral(u"\u00E9")},
        {QStringLiteral(u"\u00E2\u20AC\u017D"), QString()},
        {QStringLiteral(u"\u00C3\u0178"), QStringLiteral(u"\u00DF")},
        {QStringLiteral("&nbsp;-&nbsp;"), QString()},
        {QStringLiteral("</nobr>"), QString()},
        {QStringLiteral("&amp;"), QStringLiteral("&")},
        {QStringLiteral("<span>"), QString()},
        {QStringLiteral("</span>"), QString()},
        {QStringLiteral("&nbsp;"), QStringLiteral(" ")},
        {QStringLiteral("<div>"), QStringLiteral(" ")},
        {QStringLiteral("</div>"), QStringLiteral(" ")},
        {QStringLiteral("<a>"), QStringLiteral(",")},
        {QStringLiteral("</a>"), QStringLiteral(",")},
        {QStringLiteral("\r"), QStringLiteral(" ")},
        {QStringLiteral("\n"), QStringLiteral(" ")},
        {QStringLiteral("["), QString()},
        {QStringLiteral("]"), QString()},
        {QStringLiteral("\""), QString()},
    }};
    QString result = s;
    // Steps run in table order, each on the result of those before it. Example: "a&amp;nbsp;b"
    // passes "&nbsp;-&nbsp;" untouched, becomes "a&nbsp;b" at "&amp;", then "a b" at "&nbsp;".
    for (const auto& [from, to] : steps) {
        if (result.contains(from, Qt::CaseSensitive))
            result.replace(from, to, Qt::CaseSensitive);
    }
    // Trimming comes last because tags and line breaks turned into blanks can leave blanks at
    // either end.
    return TrimControls(result);
}

QString URLEncode(const QString& s) {
    // A query value reaches the server as the text typed: "&", "=", "+" and "/" must not end
    // or split it, and every other character goes as its UTF-8 bytes, which is what services
    // decode. A lone surrogate becomes U+FFFD (UTF-8 would make it "?").
    const QString text = HasLoneSurrogate(s) ? WellFormedText(s) : s;
    // The encoder emits plain ASCII, so reading it back as Latin-1 loses nothing. Example: "a b&c"
    // becomes "a%20b%26c".
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

int CountChar(const QString& s, QChar c) {
    return int(s.count(c, Qt::CaseSensitive));
}

QString TrimControls(const QString& s) {
    qsizetype begin = 0;
    qsizetype end = s.size();
    // The comparison is on code units, so every C0 control and the blank are trimmed. U+00A0 and
    // other Unicode blanks lie above U+0020 and stay.
    while (begin < end && s.at(begin).unicode() <= 0x20)
        ++begin;
    while (end > begin && s.at(end - 1).unicode() <= 0x20)
        --end;
    // With nothing to trim, the input is returned as is.
    if (begin == 0 && end == s.size())
        return s;
    return s.mid(begin, end - begin);
}

QString StripLineBreaks(const QString& s) {
    QString result = s;
    // Line breaks are removed rather than turned into blanks, so "a\r\nb" becomes "ab", unlike
    // CleanText.
    result.remove(QLatin1Char('\r'));
    result.remove(QLatin1Char('\n'));
    return TrimControls(result);
}

QString UpperCaseAscii(const QString& s) {
    QString result = s;
    const qsizetype n = result.size();
    for (qsizetype i = 0; i < n; ++i) {
        // Example: "straße" becomes "STRAßE"; ß and every other non-ASCII letter is left as
        // written.
        const char16_t c = s.at(i).unicode();
        if (c >= u'a' && c <= u'z')
            result[i] = QChar(foldAscii(c));
    }
    return result;
}

int CompareTextAscii(const QString& a, const QString& b) {
    return CompareTextAscii(QStringView(a), QStringView(b));
}

int CompareTextAscii(QStringView a, QStringView b) {
    const qsizetype n = std::min(a.size(), b.size());
    const QChar* pa = a.constData();
    const QChar* pb = b.constData();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t ca = foldAscii(pa[i].unicode());
        const char16_t cb = foldAscii(pb[i].unicode());
        // Because a-z fold up rather than down, "a" (0x41 after folding) sorts before "_" (0x5F),
        // and non-ASCII units compare by raw value, so "é" sorts after "Z".
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    // After an equal common prefix the shorter text comes first: "ab" against "ABC" gives -1.
    return a.size() < b.size() ? -1 : 1;
}

qsizetype IndexOfAsciiCaseless(const QString& haystack, const QString& needle, qsizetype from) {
    const qsizetype n = haystack.size();
    const qsizetype m = needle.size();
    if (from < 0)
        from = 0;
    if (m == 0)
        return -1; // like the platform's Pos: an empty text never occurs
    const QChar* h = haystack.constData();
    const QChar* p = needle.constData();
    const char16_t first = foldAscii(p[0].unicode());
    // The bound i + m <= n keeps h[i + k] inside the haystack. A from beyond n - m finds nothing
    // and gives -1.
    for (qsizetype i = from; i + m <= n; ++i) {
        // Matching the folded first unit first lets most positions be passed without the inner
        // loop.
        if (foldAscii(h[i].unicode()) != first)
            continue;
        qsizetype k = 1;
        while (k < m && foldAscii(h[i + k].unicode()) == foldAscii(p[k].unicode()))
            ++k;
        if (k == m)
            return i;
    }
    return -1;
}

// One entry per distinct needle and case mode, found by a linear scan. The quote fields start at
// -1, meaning no quote search has run yet.
struct WorkingText::MarkerMemo {
    struct Entry {
        QString needle;
        bool caseless = false;
        qsizetype searchedFrom = 0; // the search started here ...
        qsizetype foundAt = -1;     // ... and found the marker here (-1: not at all)
    };
    std::vector<Entry> entries;
    // The same for the closing quote of a string value.
    qsizetype quoteSearchedFrom = -1;
    qsizetype quoteFoundAt = -1;
};

qsizetype WorkingText::find(const QString& needle, bool caseless) const {
    const qsizetype from = m_pos;
    if (!m_memo)
        m_memo = std::make_shared<MarkerMemo>();
    MarkerMemo::Entry* entry = nullptr;
    for (MarkerMemo::Entry& e : m_memo->entries) {
        if (e.caseless == caseless && e.needle == needle) {
            entry = &e;
            break;
        }
    }
    // The last result is reused when this search starts at or after the old start and not past the
    // old match. Example: searched from 10 and found at 50, a search from 30 returns 50 at once. A
    // search from 60 or from 5 scans again.
    if (entry != nullptr && entry->searchedFrom <= from &&
        (entry->foundAt < 0 || entry->foundAt >= from))
        return entry->foundAt;
    const qsizetype at = caseless ? IndexOfAsciiCaseless(m_text, needle, from)
                                  : m_text.indexOf(needle, from, Qt::CaseSensitive);
    if (entry == nullptr)
        entry = &m_memo->entries.emplace_back(MarkerMemo::Entry{needle, caseless, from, at});
    // The entry always holds the latest search, forward or back, so the next reuse test compares
    // against it.
    entry->searchedFrom = from;
    entry->foundAt = at;
    return at;
}

qsizetype WorkingText::findClosingQuote() const {
    const qsizetype from = m_pos;
    if (!m_memo)
        m_memo = std::make_shared<MarkerMemo>();
    MarkerMemo& memo = *m_memo;
    // Whether a quote is escaped depends on the backslashes before it alone, not on where the
    // search began, so what was learnt holds as for the markers.
    if (memo.quoteSearchedFrom >= 0 && memo.quoteSearchedFrom <= from &&
        (memo.quoteFoundAt < 0 || memo.quoteFoundAt >= from))
        return memo.quoteFoundAt;
    qsizetype at = from;
    while ((at = m_text.indexOf(QLatin1Char('"'), at)) >= 0) {
        qsizetype backslashes = 0;
        // Counts the run of backslashes just before the quote, stopping at the start of the text.
        // Example: two backslashes leave the quote unescaped, ending the value. One or three
        // escape it, and the search goes on after it.
        while (at - backslashes > 0 && m_text.at(at - backslashes - 1) == QLatin1Char('\\'))
            ++backslashes;
        if (backslashes % 2 == 0)
            break;
        ++at;
    }
    memo.quoteSearchedFrom = from;
    memo.quoteFoundAt = at;
    return at;
}

bool WorkingText::contains(const QString& needle) const {
    // Exact-case searches get their own memo entries, apart from caseless ones for the same
    // needle, since entries are keyed by case mode too.
    return find(needle, false) >= 0;
}

qsizetype WorkingText::indexOf(const QString& needle) const {
    return find(needle, true);
}

QString ExtractTagValue(const QString& startMarker, const QString& endMarker,
                        WorkingText& working) {
    const qsizetype start = working.find(startMarker, true);
    if (start < 0)
        return QString();
    // Example: start "<b>" and end "</b>" on "x<b>42</b>". The start is found at 1, the position
    // becomes 4, the end is found at 6, "42" is returned, and the position is left at 6.
    working.m_pos = start + startMarker.size();
    const qsizetype end = working.find(endMarker, true);
    if (end < 0)
        return QString();
    // Both markers are found, so end is at or after m_pos and the length is never negative.
    QString value = working.m_text.mid(working.m_pos, end - working.m_pos);
    working.m_pos = end;
    return value;
}

QString ExtractQuotedValue(const QString& startMarker, WorkingText& working) {
    const qsizetype start = working.find(startMarker, true);
    if (start < 0)
        return QString();
    working.m_pos = start + startMarker.size();
    // The start marker is expected to end at the opening quote, so m_pos is already inside the
    // string here.
    const qsizetype end = working.findClosingQuote();
    if (end < 0)
        return QString();
    // Escapes are returned as written; DecodeEscapes turns them into characters when the caller
    // needs them.
    QString value = working.m_text.mid(working.m_pos, end - working.m_pos);
    working.m_pos = end;
    return value;
}

namespace {

int hexDigit(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

// Reads the up to four hexadecimal digits from text[at] on: the code unit when there are four,
// else -1. digits learns how many there were.
int hexUnit(const QString& text, qsizetype at, qsizetype& digits) {
    int unit = 0;
    // The loop stops at the first non-hex unit or at the end of the text. digits still tells the
    // caller how far to skip when the unit is rejected. Example: "12G4" gives digits 2 and -1.
    for (digits = 0; digits < 4 && at + digits < text.size(); ++digits) {
        const int value = hexDigit(text.at(at + digits));
        if (value < 0)
            break;
        unit = unit * 16 + value;
    }
    return digits == 4 ? unit : -1;
}

} // namespace

QString DecodeEscapes(const QString& text) {
    // Text without any backslash has nothing to decode and is returned as is.
    qsizetype i = text.indexOf(QLatin1Char('\\'));
    if (i < 0)
        return text;
    // The part before the first backslash is taken in one step; decoding then goes unit by unit.
    QString decoded = text.first(i);
    decoded.reserve(text.size());
    const qsizetype size = text.size();
    while (i < size) {
        const QChar c = text.at(i);
        // A backslash as the last unit has nothing to escape and is kept.
        if (c != QLatin1Char('\\') || i + 1 == size) {
            decoded += c;
            ++i;
            continue;
        }
        const char16_t e = text.at(i + 1).unicode();
        // 0 stands for no simple escape; none of the listed escapes maps to it.
        const char16_t simple = e == u'"'    ? u'"'
                                : e == u'\\' ? u'\\'
                                : e == u'/'  ? u'/'
                                : e == u'b'  ? u'\b'
                                : e == u'f'  ? u'\f'
                                : e == u'n'  ? u'\n'
                                : e == u'r'  ? u'\r'
                                : e == u't'  ? u'\t'
                                             : 0;
        if (simple != 0) {
            decoded += QChar(simple);
            i += 2;
            continue;
        }
        if (e != u'u') {
            decoded += c; // not an escape: the backslash stays, and so does what follows
            ++i;
            continue;
        }
        qsizetype digits = 0;
        const int unit = hexUnit(text, i + 2, digits);
        i += 2 + digits;
        if (unit < 0) {
            decoded += QChar(QChar::ReplacementCharacter); // with the digits it had
            continue;
        }
        if (QChar::isHighSurrogate(char16_t(unit)) && i + 1 < size &&
            text.at(i) == QLatin1Char('\\') && text.at(i + 1) == QLatin1Char('u')) {
            qsizetype lowDigits = 0;
            const int low = hexUnit(text, i + 2, lowDigits);
            if (low >= 0 && QChar::isLowSurrogate(char16_t(low))) {
                decoded += QChar(char16_t(unit));
                decoded += QChar(char16_t(low));
                // Six units: the backslash, the u and the four digits. A low value of zero or more
                // means hexUnit read all four.
                i += 6;
                continue;
            }
        }
        // A lone half becomes U+FFFD. So does a high half whose follower is not a low escape; that
        // follower is then decoded on its own in the next pass.
        decoded += QChar::isSurrogate(char16_t(unit)) ? QChar(QChar::ReplacementCharacter)
                                                      : QChar(char16_t(unit));
    }
    return decoded;
}

} // namespace ferrovane
