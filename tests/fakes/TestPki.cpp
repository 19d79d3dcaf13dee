/*
 * Builds a certificate authority at run time with OpenSSL's libcrypto, for TLS tests. A
 * TestAuthority creates its P-256 key and a self-signed CA certificate when constructed and keeps
 * both in Material, behind unique_ptrs that free the OpenSSL objects. issue() makes a new key and
 * a server certificate signed by that CA, then hands both back as Qt objects by writing them to
 * PEM and parsing them again. trustFrom() writes the CA certificate to a file and points the
 * extra-CA environment setting at it, so it must run before anything reads that setting. Every
 * failure gives an empty or invalid result rather than an exception.
 */
#include "fakes/TestPki.h"

#include "common/Config.h"

#include <QDir>

#include <QFile>

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

namespace ferrovane::fakes {

namespace {

// Deleters for the unique_ptr aliases below, so each early return frees what was already
// allocated.
struct KeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct CertFree {
    void operator()(X509* cert) const { X509_free(cert); }
};
struct BioFree {
    void operator()(BIO* bio) const { BIO_free(bio); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, KeyFree>;
using CertPtr = std::unique_ptr<X509, CertFree>;
using BioPtr = std::unique_ptr<BIO, BioFree>;

// Returns an empty pointer when key generation fails. Callers test it before use.
KeyPtr newKey() {
    return KeyPtr(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"));
}

// Parses a config-style value such as "critical,CA:TRUE" into an extension. The context names the
// issuer and the subject, so values like "hash" can be computed from the certificates.
// X509_add_ext stores its own copy, so the parsed extension is freed whether or not adding
// succeeded. Returns false on a parse or add failure.
bool addExtension(X509* cert, X509* issuer, int nid, const char* value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    if (extension == nullptr)
        return false;
    const bool added = X509_add_ext(cert, extension, -1) == 1;
    X509_EXTENSION_free(extension);
    return added;
}

// Serial numbers must be positive integers. Clearing the top bit of the first of the eight random
// bytes keeps the big-endian value positive. BN_free is given the result even when it is null,
// which it accepts.
bool setRandomSerial(X509* cert) {
    unsigned char bytes[8];
    if (RAND_bytes(bytes, sizeof bytes) != 1)
        return false;
    bytes[0] &= 0x7F; // positive
    BIGNUM* number = BN_bin2bn(bytes, sizeof bytes, nullptr);
    const bool ok = number != nullptr && BN_to_ASN1_INTEGER(number, X509_get_serialNumber(cert));
    BN_free(number);
    return ok;
}

// Issuer null: a self-signed certificate.
CertPtr newCertificate(EVP_PKEY* subjectKey, const QString& commonName, X509* issuer,
                       EVP_PKEY* issuerKey, bool authority, const QStringList& altNames,
                       int daysValid) {
    // Version value 2 selects X.509 v3, because the field counts from zero; extensions need v3.
    CertPtr cert(X509_new());
    if (!cert || X509_set_version(cert.get(), 2) != 1 || !setRandomSerial(cert.get()))
        return {};
    const long day = 24L * 3600L;
    // A non-negative daysValid starts the certificate one day in the past, so a slightly late
    // clock still accepts it, and ends it daysValid days ahead. A negative value moves both ends
    // back. For -1 the certificate runs from 11 days ago to 1 day ago, so it has already expired.
    if (daysValid >= 0) {
        X509_gmtime_adj(X509_getm_notBefore(cert.get()), -day);
        X509_gmtime_adj(X509_getm_notAfter(cert.get()), long(daysValid) * day);
    } else {
        X509_gmtime_adj(X509_getm_notBefore(cert.get()), (long(daysValid) - 10) * day);
        X509_gmtime_adj(X509_getm_notAfter(cert.get()), long(daysValid) * day);
    }
    X509_set_pubkey(cert.get(), subjectKey);
    X509_NAME* name = X509_get_subject_name(cert.get());
    const QByteArray cn = commonName.toUtf8();
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8,
                               reinterpret_cast<const unsigned char*>(cn.constData()), -1, -1, 0);
    // A self-signed certificate names itself as issuer. Otherwise the issuer's subject name is
    // copied.
    X509_set_issuer_name(cert.get(), issuer != nullptr ? X509_get_subject_name(issuer) : name);
    X509* signer = issuer != nullptr ? issuer : cert.get();
    bool ok = addExtension(cert.get(), signer, NID_subject_key_identifier, "hash");
    if (authority) {
        ok = ok && addExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:TRUE");
        ok = ok && addExtension(cert.get(), signer, NID_key_usage, "critical,keyCertSign,cRLSign");
    } else {
        ok = ok && addExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:FALSE");
        ok = ok && addExtension(cert.get(), signer, NID_key_usage,
                                "critical,digitalSignature,keyEncipherment");
        ok = ok && addExtension(cert.get(), signer, NID_ext_key_usage, "serverAuth");
        if (!altNames.isEmpty())
            ok = ok && addExtension(cert.get(), signer, NID_subject_alt_name,
                                    altNames.join(QLatin1Char(',')).toUtf8().constData());
    }
    // X509_sign returns the signature length, so 0 means failure. Returning an empty pointer frees
    // the half-built certificate.
    if (!ok || X509_sign(cert.get(), issuerKey, EVP_sha256()) == 0)
        return {};
    return cert;
}

// The data pointer belongs to the BIO. The QByteArray takes a copy, so the result outlives the BIO
// freed by the caller.
QByteArray bioBytes(BIO* bio) {
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    return QByteArray(data, int(size));
}

QByteArray certificatePem(X509* cert) {
    BioPtr bio(BIO_new(BIO_s_mem()));
    if (!bio || PEM_write_bio_X509(bio.get(), cert) != 1)
        return {};
    return bioBytes(bio.get());
}

// The key is written without a cipher or passphrase, so QSslKey can read it back with none.
QByteArray keyPem(EVP_PKEY* key) {
    BioPtr bio(BIO_new(BIO_s_mem()));
    if (!bio ||
        PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr) != 1)
        return {};
    return bioBytes(bio.get());
}

} // namespace

struct TestAuthority::Material {
    KeyPtr key;
    CertPtr cert;
};

// The CA lasts 3650 days. If key generation fails, the certificate is never made and isValid()
// stays false.
TestAuthority::TestAuthority(const QString& commonName)
    : m(std::make_unique<Material>()) {
    m->key = newKey();
    if (m->key)
        m->cert = newCertificate(m->key.get(), commonName, nullptr, m->key.get(), true, {}, 3650);
}

TestAuthority::~TestAuthority() = default;

bool TestAuthority::isValid() const {
    return m->key && m->cert;
}

QByteArray TestAuthority::certificatePem() const {
    return isValid() ? fakes::certificatePem(m->cert.get()) : QByteArray();
}

// The variable is set in this process only, so it affects only code that reads the setting
// afterwards.
bool TestAuthority::trustFrom(const QString& folder, const QString& fileName) const {
    const QString path = QDir(folder).filePath(fileName);
    if (!isValid() || !writeCertificate(path))
        return false;
    qputenv(config::envName(config::Setting::ExtraCaCertificates), path.toLocal8Bit());
    return true;
}

// Truncate replaces an older file. A short write counts as a failure, as does an invalid
// authority, which gives an empty PEM.
bool TestAuthority::writeCertificate(const QString& path) const {
    QFile file(path);
    const QByteArray pem = certificatePem();
    return !pem.isEmpty() && file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(pem) == pem.size();
}

// Each call makes a new key. An invalid authority, a failed key or a failed certificate each gives
// a default CertifiedKey.
CertifiedKey TestAuthority::issue(const QStringList& subjectAltNames, int daysValid) const {
    if (!isValid())
        return CertifiedKey();
    KeyPtr key = newKey();
    if (!key)
        return CertifiedKey();
    const QString cn = subjectAltNames.isEmpty()
                           ? QStringLiteral("server")
                           : subjectAltNames.first().section(QLatin1Char(':'), 1);
    CertPtr cert = newCertificate(key.get(), cn, m->cert.get(), m->key.get(), false,
                                  subjectAltNames, daysValid);
    if (!cert)
        return CertifiedKey();
    CertifiedKey result;
    // The key type passed to Qt is EC, matching newKey().
    result.certificate = QSslCertificate(fakes::certificatePem(cert.get()), QSsl::Pem);
    result.key = QSslKey(keyPem(key.get()), QSsl::Ec, QSsl::Pem, QSsl::PrivateKey);
    return result;
}

} // namespace ferrovane::fakes
