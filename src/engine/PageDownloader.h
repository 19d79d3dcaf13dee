#pragma once

#include <QDeadlineTimer>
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
    // Checked before every redirect of the downloads that follow (not of directDownload);
    // empty allows all.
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
    // The downloads that follow (not directDownload) end, failed, once the limit has passed:
    // a request is cut when it comes, none starts after it. Forever lifts it.
    virtual void setTimeLimit(QDeadlineTimer limit) { Q_UNUSED(limit); }
};

} // namespace ferrovane
