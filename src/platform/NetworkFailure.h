#pragma once

#include "platform/HttpTypes.h"

#include <QNetworkReply>

namespace ferrovane {

// How a finished reply failed, from its error and its HTTP status (0 when none came).
HttpFailure failureOf(QNetworkReply::NetworkError error, int status);

// Whether the reply failed without any answer from the server it was meant for: no
// connection, nothing on it, or the proxy in between refused or failed.
bool isUnreachable(QNetworkReply::NetworkError error, int status);

// Fills in how a finished reply failed, its status already in result: the failure, whether any
// answer came, and a text without the address asked for (a query may carry credentials): an
// error status as "server replied: " and the server's own words for it. throughProxy: the
// request went through an HTTP proxy, whose refusal of the credentials is the proxy's fault
// and whose gateway errors say that the server was not reached.
void describeReplyFailure(HttpResult& result, const QNetworkReply& reply, bool throughProxy);

} // namespace ferrovane
