#pragma once

#include "common/KeySet.h"

#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace ferrovane {

class PageDownloader;
struct RunState;
struct Settings;

// What the harvester must leave alone: websites it never visits and the sample address that
// web forms show, which it never collects; and the time one website's requests may take, all
// its pages together (the random waits not counted). All are configuration.
struct HarvestConfig {
    QString skipText;         // site addresses joined by ","; a website found in it is skipped
    QString placeholderEmail; // never collected (exact case)
    qint64 budgetMilliseconds = 120000;

    static HarvestConfig fromConfig();
};

// The e-mail harvester: downloads a business website's home page and the pages it links to
// that look like contact pages, and collects the e-mail addresses found on them. Every page
// comes through the download routine. The lists keep the last harvest's values until the next
// harvest begins.
class EmailHarvester final {
public:
    EmailHarvester(PageDownloader& downloader, const Settings& settings, const RunState& state,
                   HarvestConfig config = HarvestConfig::fromConfig());

    // The contact keywords, lower case, in the order they are tested.
    static const QStringList& contactKeywords();
    // Fills anchorKeywords with the keywords one by one and addressKeywords with the same lines
    // (window creation does this once).
    void fillKeywords();

    // The addresses found on the website joined by ";", or empty text: at most
    // MaxEmailAddresses, and no more than fit one stored value. When the website's time budget
    // has passed, what was found by then. namedBy is the page or service that named the
    // website: one in the user's own network is harvested only when namedBy lies in that
    // same network (mayFollowLink); an empty namedBy leaves the website itself unchecked.
    QString harvestWebsite(const QString& address, const QUrl& namedBy = QUrl());
    // Why the last harvest could not be done: one of its requests failed because the proxy
    // could not be reached, so the website was never really asked. Empty when it was (also
    // when the website itself failed). The harvest's result is then empty.
    const QString& proxyFailure() const { return m_proxyFailure; }
    // Collects the home page's links that look like contact pages and makes them absolute,
    // relative to the home page as a browser does (after redirects, when the download routine
    // knows where the page came from). Mail links give their address instead of a page; links
    // that are not http or https, links to the home page itself, repeats of a page, and links
    // from a public site to a host with a loopback, private or link-local address are dropped;
    // at most MaxContactPages pages are kept. The hosts are looked up only while a page could
    // still be taken: below the cap, and while the website's time budget lasts.
    void findContactPages(const QString& page);
    // Appends the page's addresses that are not listed yet, up to MaxEmailAddresses.
    void extractEmailsFromPage(const QString& page);
    // Downloads every contact page and scans it.
    void extractContactPageEmails();

    const QStringList& anchorKeywords() const { return m_anchorKeywords; }
    const QStringList& addressKeywords() const { return m_addressKeywords; }
    const QString& websiteUrl() const { return m_websiteUrl; }
    const QStringList& contactPages() const { return m_contactPages; }
    const QStringList& emails() const { return m_emails; }

    static const QRegularExpression& emailExpression();

    // The most contact pages taken from one website (see EmailHarvester.cpp).
    static constexpr int MaxContactPages = 20;
    // The most addresses taken from one website: a page of a million addresses once gave a
    // 20 MB e-mail cell, post and results file.
    static constexpr int MaxEmailAddresses = 100;

private:
    void addContactPage(const QString& link);
    void addEmail(const QString& address);
    // Keeps the reason when the download that just failed could not reach its proxy.
    bool noteProxyFailure();
    // The addresses of the mail links among the contact links, taken without a download.
    QStringList m_mailAddresses;

    PageDownloader& m_downloader;
    const Settings& m_settings;
    const RunState& m_state;
    HarvestConfig m_config;
    QStringList m_anchorKeywords;
    QStringList m_addressKeywords;
    QString m_websiteUrl;
    QStringList m_contactPages;
    KeySet m_contactPageKeys;
    QStringList m_emails;
    KeySet m_emailKeys;
    QString m_proxyFailure;
};

} // namespace ferrovane
