#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace ferrovane {

// Protects the stored passwords so that only the same user on the same machine reads them back:
// AES-256-GCM under a key derived from a random per-user key file (0600, in the user's config
// folder) and this machine's id. The protected form is one line of text: a mark followed by
// base64, so it never holds "<%%" and is told apart from a clear value of an older file.
class DataProtection final {
public:
    DataProtection(QString keyFile, QByteArray machineId);

    // The key file in the current user's config folder, bound to /etc/machine-id.
    static DataProtection forCurrentUser();
    static QString defaultKeyFile();
    static QByteArray machineId();

    // True when the text carries the mark of the protected form.
    static bool isProtected(const QString& stored);

    // The protected form; creates the key file on first use. Empty when no key can be had
    // (errorText() tells why).
    std::optional<QString> protect(const QString& clear);
    // The clear text; empty when the value is not in the protected form, was protected under
    // another key or machine, or was altered.
    std::optional<QString> unprotect(const QString& stored) const;

    const QString& keyFile() const { return m_keyFile; }
    const QString& errorText() const { return m_error; }

private:
    std::optional<QByteArray> derivedKey(bool create);
    std::optional<QByteArray> derivedKey() const;

    QString m_keyFile;
    QByteArray m_machineId;
    QString m_error;
};

} // namespace ferrovane
