#include "common/KeySet.h"

namespace ferrovane {

bool KeySet::insert(const QString& key) {
    const qsizetype before = m_keys.size();
    m_keys.insert(fold(key));
    return m_keys.size() != before;
}

QString KeySet::fold(const QString& key) {
    // Keys are mostly ASCII: fold A-Z by hand and leave full case folding to the rest.
    bool ascii = true;
    bool hasUpper = false;
    for (const QChar c : key) {
        const char16_t u = c.unicode();
        if (u >= 0x80) {
            ascii = false;
            break;
        }
        if (u >= u'A' && u <= u'Z')
            hasUpper = true;
    }
    if (!ascii)
        return key.toCaseFolded();
    if (!hasUpper)
        return key;
    QString folded = key;
    for (qsizetype i = 0; i < folded.size(); ++i) {
        const char16_t u = folded.at(i).unicode();
        if (u >= u'A' && u <= u'Z')
            folded[i] = QChar(char16_t(u + 32));
    }
    return folded;
}

} // namespace ferrovane
