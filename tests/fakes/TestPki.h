#pragma once

#include <QByteArray>
#include <QSslCertificate>
#include <QSslKey>
#include <QStringList>

#include <memory>

namespace ferrovane::fakes {

// A certificate with its private key, as a TLS server needs them.
struct CertifiedKey {
    QSslCertificate certificate;
    QSslKey key;
};

// A certificate authority made at test time with libcrypto (EC P-256 keys, SHA-256), so no
// key material is committed. Trust it by writing certificatePem() into the PEM file that
// FERROVANE_EXTRA_CA_CERTS names; an authority whose file is not named stays untrusted.
//
//   TestAuthority ca(QStringLiteral("Ferrovane Test CA"));
//   CertifiedKey local = ca.issue({QStringLiteral("IP:127.0.0.1"),
//   QStringLiteral("DNS:localhost")}); CertifiedKey other =
//   ca.issue({QStringLiteral("DNS:other.example")}); // names another host
class TestAuthority final {
public:
    explicit TestAuthority(const QString& commonName);
    ~TestAuthority();
    TestAuthority(const TestAuthority&) = delete;
    TestAuthority& operator=(const TestAuthority&) = delete;

    bool isValid() const;
    QByteArray certificatePem() const;
    // Writes certificatePem() to path; false when the file cannot be written.
    bool writeCertificate(const QString& path) const;

    // A server certificate for the given subject alternative names ("IP:..." / "DNS:...").
    // daysValid below 0 gives a certificate that has already expired.
    CertifiedKey issue(const QStringList& subjectAltNames, int daysValid = 30) const;

    // Writes the certificate into the folder and makes the program trust it (the extra CA
    // setting); false when the authority or the file could not be made.
    bool trustFrom(const QString& folder, const QString& fileName) const;

private:
    struct Material;
    std::unique_ptr<Material> m;
};

} // namespace ferrovane::fakes
