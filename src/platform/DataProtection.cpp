/*
 * Encrypts and decrypts single password strings with AES-256-GCM through OpenSSL. The key itself
 * is never stored: each call reads a 32-byte random key file and runs HKDF-SHA256 over it, salted
 * with the machine id, so the same key file on another machine yields another key. protect creates
 * the key file when none can be used, then emits the mark followed by base64 of nonce, ciphertext
 * and tag. unprotect parses that layout back, and the tag check rejects a wrong key or any altered
 * byte. Failures come back as an empty optional, and only protect sets m_error.
 */
#include "platform/DataProtection.h"

#include "common/Utilities.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringDecoder>

#include <openssl/evp.h>
#include <openssl/kdf.h>
#include <openssl/rand.h>

#include <memory>

namespace ferrovane {

namespace {

// Layout of the sealed bytes: a 12-byte GCM nonce, then ciphertext as long as the UTF-8 plain
// text, then a 16-byte tag. The key is 32 bytes for AES-256.
constexpr int KeySize = 32;
constexpr int NonceSize = 12;
constexpr int TagSize = 16;

// The prefix isProtected looks for; its length is also skipped before base64 decoding.
QLatin1String mark() {
    return QLatin1String("enc1:");
}

// Deleters so each OpenSSL context is freed on every early return.
struct CipherContextFree {
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
struct KdfContextFree {
    void operator()(EVP_PKEY_CTX* c) const { EVP_PKEY_CTX_free(c); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree>;
using KdfContext = std::unique_ptr<EVP_PKEY_CTX, KdfContextFree>;

const unsigned char* bytes(const QByteArray& a) {
    return reinterpret_cast<const unsigned char*>(a.constData());
}
unsigned char* bytes(QByteArray& a) {
    return reinterpret_cast<unsigned char*>(a.data());
}

// HKDF-SHA256 over the key file's bytes, salted with the machine id.
std::optional<QByteArray> deriveKey(const QByteArray& fileKey, const QByteArray& machineId) {
    KdfContext ctx(EVP_PKEY_CTX_new_id(EVP_PKEY_HKDF, nullptr));
    static const QByteArray info("ferrovane stored passwords v1");
    QByteArray out(KeySize, '\0');
    size_t outLength = size_t(out.size());
    // An empty machine id would give HKDF no salt, so a fixed text is used instead.
    const QByteArray salt = machineId.isEmpty() ? QByteArray("no machine id") : machineId;
    // Any failing step, or an output length other than 32, gives no key.
    if (!ctx || EVP_PKEY_derive_init(ctx.get()) <= 0 ||
        EVP_PKEY_CTX_set_hkdf_md(ctx.get(), EVP_sha256()) <= 0 ||
        EVP_PKEY_CTX_set1_hkdf_salt(ctx.get(), bytes(salt), int(salt.size())) <= 0 ||
        EVP_PKEY_CTX_set1_hkdf_key(ctx.get(), bytes(fileKey), int(fileKey.size())) <= 0 ||
        EVP_PKEY_CTX_add1_hkdf_info(ctx.get(), bytes(info), int(info.size())) <= 0 ||
        EVP_PKEY_derive(ctx.get(), bytes(out), &outLength) <= 0 || outLength != size_t(KeySize))
        return std::nullopt;
    return out;
}

std::optional<QByteArray> readKeyFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // One byte more than the key is read, so a longer file shows up as a wrong size and is
    // rejected, as a shorter one is.
    const QByteArray key = file.read(KeySize + 1);
    if (key.size() != KeySize)
        return std::nullopt;
    return key;
}

} // namespace

DataProtection::DataProtection(QString keyFile, QByteArray machineId)
    : m_keyFile(std::move(keyFile))
    , m_machineId(std::move(machineId)) {}

QString DataProtection::defaultKeyFile() {
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return config + QStringLiteral("/Halvane Software/Ferrovane/protection.key");
}

QByteArray DataProtection::machineId() {
    // The first non-empty id from the two usual locations wins; with neither, the id is empty.
    for (const char* path : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
        QFile file(QString::fromLatin1(path));
        if (file.open(QIODevice::ReadOnly)) {
            const QByteArray id = file.readAll().trimmed();
            if (!id.isEmpty())
                return id;
        }
    }
    return QByteArray();
}

DataProtection DataProtection::forCurrentUser() {
    return DataProtection(defaultKeyFile(), machineId());
}

bool DataProtection::isProtected(const QString& stored) {
    return stored.startsWith(mark());
}

std::optional<QByteArray> DataProtection::derivedKey() const {
    const std::optional<QByteArray> fileKey = readKeyFile(m_keyFile);
    if (!fileKey)
        return std::nullopt;
    return deriveKey(*fileKey, m_machineId);
}

std::optional<QByteArray> DataProtection::derivedKey(bool create) {
    if (std::optional<QByteArray> key = derivedKey())
        return key;
    if (!create)
        return std::nullopt;
    // No usable key yet: make one. A key file that is there but unusable cannot open anything
    // protected under it any more, so it is replaced.
    QByteArray fresh(KeySize, '\0');
    if (RAND_bytes(bytes(fresh), KeySize) != 1) {
        m_error = QStringLiteral("No random key could be made to protect the passwords.");
        return std::nullopt;
    }
    const QFileInfo info(m_keyFile);
    QDir().mkpath(info.absolutePath());
    // The folder is limited to owner-only access and the file to owner read-write. QSaveFile
    // writes a temporary file and renames it on commit, so a failed write leaves any old file as
    // it was.
    QFile::setPermissions(info.absolutePath(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QSaveFile file(m_keyFile);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) ||
        !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
        file.write(fresh) != KeySize || !file.commit()) {
        m_error =
            QStringLiteral("Cannot create the key file \"%1\" that protects the passwords. %2")
                .arg(QDir::toNativeSeparators(m_keyFile), file.errorString());
        return std::nullopt;
    }
    // The new key goes through the same derivation as a read one, so later reads of the file give
    // the same key.
    return deriveKey(fresh, m_machineId);
}

std::optional<QString> DataProtection::protect(const QString& clear) {
    // Cleared first so errorText tells only of this call; the fallback message covers a failed
    // derivation that set none.
    m_error.clear();
    const std::optional<QByteArray> key = derivedKey(true);
    if (!key) {
        if (m_error.isEmpty())
            m_error = QStringLiteral("The passwords cannot be protected.");
        return std::nullopt;
    }
    // UTF-8 has no form for a lone surrogate: it is stored as U+FFFD, as every file writer does.
    const QByteArray plain = WellFormedText(clear).toUtf8();
    // Each call gets a fresh random nonce, stored in front of the ciphertext, so protecting the
    // same password twice gives different texts.
    QByteArray nonce(NonceSize, '\0');
    if (RAND_bytes(bytes(nonce), NonceSize) != 1) {
        m_error = QStringLiteral("The passwords cannot be protected.");
        return std::nullopt;
    }
    QByteArray cipher(plain.size(), '\0');
    QByteArray tag(TagSize, '\0');
    CipherContext ctx(EVP_CIPHER_CTX_new());
    int length = 0;
    int finalLength = 0;
    if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, NonceSize, nullptr) != 1 ||
        EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, bytes(*key), bytes(nonce)) != 1 ||
        EVP_EncryptUpdate(ctx.get(), bytes(cipher), &length, bytes(plain), int(plain.size())) !=
            1 ||
        EVP_EncryptFinal_ex(ctx.get(), bytes(cipher) + length, &finalLength) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, TagSize, tag.data()) != 1) {
        m_error = QStringLiteral("The passwords cannot be protected.");
        return std::nullopt;
    }
    // For GCM the final step adds no bytes, so the ciphertext keeps the plain text's length.
    cipher.truncate(length + finalLength);
    // For example, a 5-byte password seals to 12 + 5 + 16 = 33 bytes, which is 44 base64
    // characters, or 49 with the mark.
    const QByteArray sealed = QByteArray(nonce).append(cipher).append(tag);
    return mark() + QString::fromLatin1(sealed.toBase64());
}

std::optional<QString> DataProtection::unprotect(const QString& stored) const {
    if (!isProtected(stored))
        return std::nullopt;
    const QByteArray::FromBase64Result result = QByteArray::fromBase64Encoding(
        stored.mid(mark().size()).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // Fewer than 28 bytes cannot hold a nonce and a tag; exactly 28 is an empty password.
    if (!result || result.decoded.size() < NonceSize + TagSize)
        return std::nullopt;
    const QByteArray* decoded = &result.decoded;
    const std::optional<QByteArray> key = derivedKey();
    if (!key)
        return std::nullopt;
    const QByteArray nonce = decoded->left(NonceSize);
    const QByteArray cipher = decoded->mid(NonceSize, decoded->size() - NonceSize - TagSize);
    QByteArray tag = decoded->right(TagSize);
    QByteArray plain(cipher.size(), '\0');
    CipherContext ctx(EVP_CIPHER_CTX_new());
    int length = 0;
    int finalLength = 0;
    if (!ctx || EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, NonceSize, nullptr) != 1 ||
        EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, bytes(*key), bytes(nonce)) != 1 ||
        EVP_DecryptUpdate(ctx.get(), bytes(plain), &length, bytes(cipher), int(cipher.size())) !=
            1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, TagSize, tag.data()) != 1 ||
        EVP_DecryptFinal_ex(ctx.get(), bytes(plain) + length, &finalLength) != 1)
        return std::nullopt;
    plain.truncate(length + finalLength);
    // A password may begin with U+FEFF: it is a character of the value, not a mark to drop.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                     QStringDecoder::Flag::ConvertInitialBom);
    return QString(decoder.decode(plain));
}

} // namespace ferrovane
