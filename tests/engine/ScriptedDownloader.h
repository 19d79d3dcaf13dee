#pragma once

#include "common/RunState.h"
#include "engine/PageDownloader.h"

#include <QHash>
#include <QStringList>

#include <functional>
#include <optional>

namespace ferrovane::test {

// A download routine that answers from a table of pages, so the parts that read pages can be
// driven without any network. Like the real routine it fails at once while a stop is asked.
class ScriptedDownloader final : public PageDownloader {
public:
    QHash<QString, QString> pages; // address -> page; an address not listed fails
    // Runs before the table is looked at; a value answers the request (nullopt: it fails).
    std::function<std::optional<std::optional<QString>>(const QString& url)> onRequest;
    QStringList requested; // every address asked for, in order, also the failed ones
    const RunState* state = nullptr;
    // address -> where its page came from after redirects; lastPageAddress reports it (empty
    // for an address not listed here).
    QHash<QString, QString> finalAddresses;
    QString pageAddress;

    // The redirect check in force; a listed final address it refuses fails the download, as
    // the client refuses the redirect.
    std::function<bool(const QUrl&)> redirectCheck;

    // The reason a failed download gives; empty after a success or a stop.
    QString failureText = QStringLiteral("Connection refused");
    QString failure;
    // Addresses whose failure got no answer at all; the others fail on an answer.
    QStringList unreachable;
    bool failedUnreachable = false;
    // Every time budget set, in order; NoTimeBudget lifts it.
    QList<qint64> timeBudgets;
    // host name -> its addresses, as a resolver would give them; a name not listed has none
    // known. No test asks a real resolver.
    QHash<QString, QStringList> hostTable;
    QStringList lookedUp; // every name looked up, in order

    QString lastPageAddress() const override { return pageAddress; }
    void setRedirectCheck(std::function<bool(const QUrl&)> check) override {
        redirectCheck = std::move(check);
    }
    QString lastFailure() const override { return failure; }
    bool lastFailureUnreachable() const override { return failedUnreachable; }
    void setTimeBudget(qint64 milliseconds) override { timeBudgets << milliseconds; }
    QList<QHostAddress> hostAddresses(const QString& host) override {
        lookedUp << host;
        QList<QHostAddress> addresses;
        for (const QString& address : hostTable.value(host))
            addresses << QHostAddress(address);
        return addresses;
    }

    bool download(const QString& url, QString& source, bool useUtf8) override {
        failure.clear();
        failedUnreachable = false;
        const bool arrived = answer(url, source, useUtf8);
        if (!arrived && (state == nullptr || !state->stopRequested)) {
            failure = failureText;
            failedUnreachable = unreachable.contains(url);
        }
        return arrived;
    }
    bool directDownload(const QString& url, QString& source, bool useUtf8) override {
        return download(url, source, useUtf8);
    }

    int count(const QString& url) const { return int(requested.count(url)); }

private:
    bool answer(const QString& url, QString& source, bool) {
        if (state != nullptr && state->stopRequested)
            return false;
        requested << url;
        std::optional<QString> page;
        if (onRequest) {
            if (std::optional<std::optional<QString>> scripted = onRequest(url)) {
                page = *scripted;
            } else if (pages.contains(url)) {
                page = pages.value(url);
            }
        } else if (pages.contains(url)) {
            page = pages.value(url);
        }
        if (!page)
            return false;
        if (redirectCheck && finalAddresses.contains(url) &&
            !redirectCheck(QUrl(finalAddresses.value(url))))
            return false;
        source = *page;
        pageAddress = finalAddresses.value(url);
        return true;
    }
};

} // namespace ferrovane::test
