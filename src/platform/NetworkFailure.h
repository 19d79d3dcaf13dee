#pragma once

#include "platform/HttpTypes.h"

#include <QNetworkReply>

namespace ferrovane {

// How a finished reply failed, from its error and its HTTP status (0 when none came).
HttpFailure failureOf(QNetworkReply::NetworkError error, int status);

// Whether the reply failed without any answer from the server it was meant for: no
// connection, nothing on it, or the proxy in between refused or failed.
bool isUnreachable(QNetworkReply::NetworkError error, int status);

} // namespace ferrovane
