#pragma once

#include "common/KeySet.h"

#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace ferrovane {

class PageDownloader;
struct RunState;
struct Settings;

// What the harvester must leave alone: websites it never visits and the sample address that
// web forms show, which it never collects. Both are configuration.
struct HarvestConfig {
    QString skipText;         // site addresses joined by ","; a website found in it is skipped
    QString placeholderEmail; // never collected (exact case)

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
    static const QStringList& ContactKeywords();
    // Fills lAnchors with the keywords one by one and lURLs with the same lines (window
    // creation does this once).
    void FillKeywords();

    // The addresses found on the website joined by ";", or empty text.
    QString GetEmailsFromWebsite(const QString& AWebsiteURL);
    // Collects the home page's links that look like contact pages and makes them absolute,
    // relative to the home page as a browser does (after redirects, when the download routine
    // knows where the page came from). Mail links give their address instead of a page; links
    // that are not http or https, links from a public site to a loopback, private or
    // link-local host, and links to the home page itself are dropped; at most
    // MaxContactPages pages are kept.
    void FindContactPages(const QString& ASource);
    // Appends the page's addresses that are not listed yet.
    void ExtractEmailsFromPage(const QString& ASource);
    // Downloads every contact page and scans it.
    void ExtractEmails();

    const QStringList& lAnchors() const { return m_lAnchors; }
    const QStringList& lURLs() const { return m_lURLs; }
    const QString& WebsiteURL() const { return m_WebsiteURL; }
    const QStringList& ContactPagesList() const { return m_ContactPagesList; }
    const QStringList& EmailList() const { return m_EmailList; }

    static const QRegularExpression& EmailExpression();

    // The most contact pages taken from one website (see EmailHarvester.cpp).
    static constexpr int MaxContactPages = 20;

private:
    void addContactPage(const QString& link);
    void addEmail(const QString& address);
    // The addresses of the mail links among the contact links, taken without a download.
    QStringList m_mailAddresses;

    PageDownloader& m_downloader;
    const Settings& m_settings;
    const RunState& m_state;
    HarvestConfig m_config;
    QStringList m_lAnchors;
    QStringList m_lURLs;
    QString m_WebsiteURL;
    QStringList m_ContactPagesList;
    KeySet m_contactPageKeys;
    QStringList m_EmailList;
    KeySet m_emailKeys;
};

} // namespace ferrovane
