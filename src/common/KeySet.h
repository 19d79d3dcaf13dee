#pragma once

#include <QSet>
#include <QString>

namespace ferrovane {

// A set of keys looked up without regard to letter case; the program's duplicate lists
// (pending task keys, places met) are of this kind. Lookups and changes cost O(1).
class KeySet final {
public:
    bool contains(const QString& key) const { return m_keys.contains(fold(key)); }
    // Adds the key unless an equal one (ignoring case) is there; true when it was added.
    bool insert(const QString& key);
    // The same, folding the given key in place instead of a copy of it.
    bool insert(QString&& key);
    // Removes the equal key when present; true when one was removed.
    bool remove(const QString& key) { return m_keys.remove(fold(key)); }
    void clear() { m_keys.clear(); }
    qsizetype size() const { return m_keys.size(); }
    bool isEmpty() const { return m_keys.isEmpty(); }
    void reserve(qsizetype n) { m_keys.reserve(n); }

private:
    static QString fold(const QString& key);
    static void foldInPlace(QString& key);
    QSet<QString> m_keys;
};

} // namespace ferrovane
