/*
 * Turns a finished QNetworkReply into the HttpResult's failure fields: failureOf picks the
 * HttpFailure from the Qt error and HTTP status, isUnreachable decides whether it came before any
 * answer, and describeReplyFailure sets both together with the error text.
 */
#include "platform/NetworkFailure.h"

namespace ferrovane {

HttpFailure failureOf(QNetworkReply::NetworkError error, int status) {
    switch (error) {
    case QNetworkReply::NoError:
        // Without a Qt error the status alone decides: a 304 or 404 with NoError still ends as
        // HttpStatus.
        return (status >= 200 && status <= 299) ? HttpFailure::None : HttpFailure::HttpStatus;
    case QNetworkReply::TimeoutError:
        return HttpFailure::TimedOut;
    case QNetworkReply::OperationCanceledError:
        return HttpFailure::Aborted;
    case QNetworkReply::SslHandshakeFailedError:
        return HttpFailure::Tls;
    case QNetworkReply::TooManyRedirectsError:
        return HttpFailure::TooManyRedirects;
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::ProxyAuthenticationRequiredError:
    case QNetworkReply::UnknownProxyError:
        return HttpFailure::Proxy;
    default:
        // Any other error is an HTTP failure once a status arrived and a connection failure
        // otherwise; a 404 reported as ContentNotFoundError becomes HttpStatus.
        return status > 0 ? HttpFailure::HttpStatus : HttpFailure::Connection;
    }
}

bool isUnreachable(QNetworkReply::NetworkError error, int status) {
    // Whatever the proxy said, the server was never asked.
    if (failureOf(error, status) == HttpFailure::Proxy)
        return true;
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TimeoutError:
    case QNetworkReply::SslHandshakeFailedError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::BackgroundRequestNotAllowedError:
    case QNetworkReply::UnknownNetworkError:
        // These errors count as unreachable only while no status came: RemoteHostClosedError after
        // a 200 began is an answer failure.
        return status == 0;
    default:
        return false;
    }
}

void describeReplyFailure(HttpResult& result, const QNetworkReply& reply, bool throughProxy) {
    const QNetworkReply::NetworkError error = reply.error();
    // result.status must be filled in before this call; the failure, the unreachable flag and the
    // text all read it.
    result.failure = failureOf(error, result.status);
    if (result.ok())
        return;
    result.unreachable = isUnreachable(error, result.status);
    if (error == QNetworkReply::ProxyAuthenticationRequiredError) {
        // The shared constant lets callers recognize refused proxy credentials by comparing
        // errorText.
        result.errorText = QLatin1String(ProxyAuthenticationRefused);
        result.proxyFault = true;
    } else if (throughProxy && reply.url().scheme() == QLatin1String("http") &&
               (result.status == 502 || result.status == 504)) {
        // For a plain http address through the proxy, a 502 or 504 counts as the server not
        // reached; proxyFault stays unset, since the proxy itself answered.
        result.unreachable = true;
        result.errorText =
            QStringLiteral("the proxy could not reach the server (HTTP %1)").arg(result.status);
    } else if (result.failure == HttpFailure::HttpStatus) {
        result.statusText =
            reply.attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString().trimmed();
        result.errorText =
            QStringLiteral("server replied: ") + (result.statusText.isEmpty()
                                                      ? QStringLiteral("HTTP %1").arg(result.status)
                                                      : result.statusText);
    } else {
        result.errorText = reply.errorString();
    }
}

} // namespace ferrovane
