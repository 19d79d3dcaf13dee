#include "platform/TlsTrust.h"

#include "common/Config.h"

#include <QSslCertificate>
#include <QSslSocket>
#include <QtDebug>

namespace ferrovane {

namespace {

// Reading the system store takes a while; it does not change while the program runs.
const QList<QSslCertificate>& systemCertificates() {
    static const QList<QSslCertificate> certificates = QSslConfiguration::systemCaCertificates();
    return certificates;
}

} // namespace

QSslConfiguration ClientTlsConfiguration() {
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setProtocol(QSsl::TlsV1_2OrLater);
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);

    const QString extraFile = config::value(config::Setting::ExtraCaCertificates);
    if (!extraFile.isEmpty()) {
        const QList<QSslCertificate> extra = QSslCertificate::fromPath(extraFile, QSsl::Pem);
        if (extra.isEmpty()) {
            qWarning("%s names no readable PEM certificate: %s",
                     config::envName(config::Setting::ExtraCaCertificates), qPrintable(extraFile));
        } else {
            // Setting a CA list replaces the system store that is otherwise loaded on demand,
            // so the system's CAs are listed too.
            tls.setCaCertificates(systemCertificates() + extra);
        }
    }
    return tls;
}

} // namespace ferrovane
