#pragma once

#include <QHostAddress>
#include <QList>
#include <QString>
#include <QUrl>

#include <functional>

namespace ferrovane {

// The download routine as the rest of the engine sees it, so a later part can be tested
// against a scripted downloader.
class PageDownloader {
public:
    virtual ~PageDownloader() = default;
    // Every page a run reads. True with the page in source; false leaves source as it was
    // (except in random-proxy mode, see Downloader). useUtf8 changes nothing here.
    virtual bool download(const QString& url, QString& source, bool useUtf8) = 0;
    // One plain GET through the main client (the update check). useUtf8 decodes the body as
    // UTF-8 whatever the answer said.
    virtual bool directDownload(const QString& url, QString& source, bool useUtf8) = 0;
    // Where the page of the last successful download came from after redirects; empty when
    // not known.
    virtual QString lastPageAddress() const { return QString(); }
    // Checked before every redirect of the downloads that follow (not of directDownload), on
    // top of the link rule that every redirect obeys; empty adds nothing.
    virtual void setRedirectCheck(std::function<bool(const QUrl& target)> check) {
        Q_UNUSED(check);
    }
    // Why the last download or directDownload failed, as the HTTP layer told it; empty after
    // one that succeeded and after one that a stop ended or kept from starting.
    virtual QString lastFailure() const { return QString(); }
    // Whether the last failed download got no answer on any of its attempts: no connection
    // could be made, or nothing came on it (HttpResult::unreachable). False when it succeeded,
    // was stopped, or some attempt failed on an answer.
    virtual bool lastFailureUnreachable() const { return false; }
    // Whether the last failed download's latest attempt failed because its proxy could not be
    // reached (it refused, closed or stayed silent, or refused the credentials): the way out
    // is down, whatever the server would have said. lastFailure then tells the proxy's reason.
    virtual bool lastFailureProxyFault() const { return false; }
    // The downloads that follow (not directDownload) may spend this many milliseconds, all
    // together, in requests, host lookups and the program's pauses between tries; the user's
    // random wait does not count. A request is cut when the budget runs out, and none starts
    // after it. NoTimeBudget lifts it.
    virtual void setTimeBudget(qint64 milliseconds) { Q_UNUSED(milliseconds); }
    static constexpr qint64 NoTimeBudget = -1;
    // Whether the budget set has run out: no download of it will send anything any more.
    virtual bool timeBudgetSpent() const { return false; }
    // The addresses a host name stands for, looked up as a request would look it up; empty
    // when they are not known (not found, no answer, a stop). Within a time budget the lookup
    // is part of it.
    virtual QList<QHostAddress> hostAddresses(const QString& host) {
        Q_UNUSED(host);
        return {};
    }
};

} // namespace ferrovane
