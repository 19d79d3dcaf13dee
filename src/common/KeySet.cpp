#include "common/KeySet.h"

#include <utility>

namespace ferrovane {

bool KeySet::insert(const QString& key) {
    const qsizetype before = m_keys.size();
    m_keys.insert(fold(key));
    return m_keys.size() != before;
}

bool KeySet::insert(QString&& key) {
    foldInPlace(key);
    const qsizetype before = m_keys.size();
    m_keys.insert(key);
    return m_keys.size() != before;
}

QString KeySet::fold(const QString& key) {
    QString folded = key; // shared until foldInPlace writes to it
    foldInPlace(folded);
    return folded;
}

void KeySet::foldInPlace(QString& key) {
    // Keys are mostly ASCII: fold A-Z by hand and leave full case folding to the rest.
    bool ascii = true;
    bool hasUpper = false;
    for (const QChar c : std::as_const(key)) {
        const char16_t u = c.unicode();
        if (u >= 0x80) {
            ascii = false;
            break;
        }
        if (u >= u'A' && u <= u'Z')
            hasUpper = true;
    }
    if (!ascii) {
        key = std::move(key).toCaseFolded();
        return;
    }
    if (!hasUpper)
        return;
    // data() copies only when the text is shared; a key built for the lookup is not.
    QChar* c = key.data();
    for (QChar* const end = c + key.size(); c != end; ++c) {
        const char16_t u = c->unicode();
        if (u >= u'A' && u <= u'Z')
            *c = QChar(char16_t(u + 32));
    }
}

} // namespace ferrovane
