#pragma once

#include <QSslConfiguration>

namespace ferrovane {

// The TLS settings every client of ours uses: TLS 1.2 or later only, and the server's
// certificate chain and host name always verified. Trusted are the system's CAs plus the CAs
// of the PEM file that the ExtraCaCertificates configuration names (tests and a local demo
// trust their own loopback CA that way); verification itself is never switched off.
QSslConfiguration ClientTlsConfiguration();

} // namespace ferrovane
