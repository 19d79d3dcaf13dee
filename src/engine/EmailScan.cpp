/*
 * Finds e-mail addresses in one forward pass. runStart marks where the current run of local-part
 * characters began. Each "@" with such a run before it tries a domain of at least two dot-joined
 * labels. A match is handed to found as a slice of text, and the scan resumes at its end.
 */
#include "engine/EmailScan.h"

namespace ferrovane {

namespace {

// [_a-zA-Z\d\-] (\d is 0-9 only: the expression has no Unicode option).
inline bool isDomainChar(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
           c == u'_' || c == u'-';
}

// [_a-zA-Z\d\-\.]
inline bool isLocalChar(char16_t c) {
    return isDomainChar(c) || c == u'.';
}

} // namespace

void forEachEmailAddress(QStringView text, const std::function<void(QStringView)>& found) {
    const qsizetype n = text.size();
    const QChar* s = text.data();
    qsizetype runStart = 0; // where the run of local-part characters before i began
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = s[i].unicode();
        if (c != u'@') {
            if (!isLocalChar(c))
                runStart = i + 1;
            continue;
        }
        if (runStart < i) {
            qsizetype j = i + 1;
            while (j < n && isDomainChar(s[j].unicode()))
                ++j;
            qsizetype end = -1;
            if (j > i + 1) {
                while (j + 1 < n && s[j] == u'.' && isDomainChar(s[j + 1].unicode())) {
                    j += 2;
                    while (j < n && isDomainChar(s[j].unicode()))
                        ++j;
                    end = j;
                }
            }
            if (end > 0) {
                found(text.sliced(runStart, end - runStart));
                runStart = end;
                // Set to end - 1 because the loop's ++i then resumes exactly at end.
                i = end - 1;
                continue;
            }
        }
        runStart = i + 1; // "@" is no local-part character
    }
}

} // namespace ferrovane
