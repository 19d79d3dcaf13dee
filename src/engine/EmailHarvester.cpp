#include "engine/EmailHarvester.h"

#include "common/BusinessRecord.h"
#include "common/Config.h"
#include "common/RunState.h"
#include "common/Settings.h"
#include "common/Utilities.h"
#include "engine/EmailScan.h"
#include "engine/PageDownloader.h"
#include "platform/LinkPolicy.h"

#include <QSet>
#include <QUrl>

namespace ferrovane {

namespace {

const QString DoubleQuoteMarker = QStringLiteral("href=\"");
const QString SingleQuoteMarker = QStringLiteral("href='");

bool containsKeyword(const QString& text, const QString& keyword) {
    return IndexOfAsciiCaseless(text, keyword) >= 0;
}

bool isWebAddress(const QUrl& url) {
    return url.isValid() && !url.host().isEmpty() &&
           (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
}

HostAddressLookup hostLookupOf(PageDownloader& downloader) {
    return [&downloader](const QString& host) { return downloader.hostAddresses(host); };
}

// The address a relative link is resolved against: absolute, or made so with "http://".
QUrl absoluteBase(const QString& address) {
    const QUrl url(address);
    if (url.isValid() && !url.scheme().isEmpty())
        return url;
    return QUrl(QStringLiteral("http://") + address);
}

} // namespace

HarvestConfig HarvestConfig::fromConfig() {
    return HarvestConfig{config::value(config::Setting::HarvestSkipText),
                         config::value(config::Setting::PlaceholderEmail),
                         config::positiveNumber(config::Setting::HarvestBudgetSeconds) * 1000};
}

EmailHarvester::EmailHarvester(PageDownloader& downloader, const Settings& settings,
                               const RunState& state, HarvestConfig config)
    : m_downloader(downloader)
    , m_settings(settings)
    , m_state(state)
    , m_config(std::move(config)) {}

const QStringList& EmailHarvester::contactKeywords() {
    static const QStringList keywords = {
        QStringLiteral("contact"),
        QStringLiteral("contatti"),
        QStringLiteral("support"),
        QStringLiteral("call"),
        QStringLiteral("email"),
        QStringLiteral("directions"),
        QStringLiteral("customer service"),
        QStringLiteral("help"),
        QStringLiteral("client services"),
        QStringLiteral("support"),
        QStringLiteral("help"),
        QStringLiteral("affiliates"),
        QStringLiteral("resellers"),
        QStringLiteral("survey"),
        QStringLiteral("about"),
    };
    return keywords;
}

const QRegularExpression& EmailHarvester::emailExpression() {
    // Without the Unicode option \d is 0-9 only, as the pattern means it.
    static const QRegularExpression expression(
        QStringLiteral("[_a-zA-Z\\d\\-\\.]+@[_a-zA-Z\\d\\-]+(\\.[_a-zA-Z\\d\\-]+)+"));
    return expression;
}

void EmailHarvester::fillKeywords() {
    m_anchorKeywords.clear();
    for (const QString& keyword : contactKeywords())
        m_anchorKeywords.append(keyword);
    m_addressKeywords = m_anchorKeywords;
}

QString EmailHarvester::harvestWebsite(const QString& address, const QUrl& namedBy) {
    m_proxyFailure.clear();
    if (!address.isEmpty() && m_config.skipText.contains(address, Qt::CaseSensitive))
        return QString();
    m_websiteUrl = address;
    m_emails.clear();
    m_emailKeys.clear();
    m_contactPages.clear();
    m_contactPageKeys.clear();
    if (m_state.stopRequested)
        return QString();

    // Redirects obey the same rule as links: a public site's pages never lead the harvester
    // into the user's own network, not even through a redirect. And one website's requests
    // take a bounded time, however many pages it has and however slowly they come; the
    // user's random wait comes on top, so a long one does not eat the site's pages.
    const QUrl site = absoluteBase(address);
    const HostAddressLookup lookUp = hostLookupOf(m_downloader);
    // Every lookup of the website's names is part of its time, the first one included.
    m_downloader.setTimeBudget(m_config.budgetMilliseconds);
    const struct SiteScope {
        PageDownloader& downloader;
        ~SiteScope() {
            downloader.setRedirectCheck({});
            downloader.setTimeBudget(PageDownloader::NoTimeBudget);
        }
    } scope{m_downloader};
    // The website is a link of the page that named it, under the same rule.
    if (!namedBy.isEmpty() && !mayFollowLink(namedBy, site, lookUp))
        return QString();
    m_downloader.setRedirectCheck(
        [site, lookUp](const QUrl& target) { return mayFollowLink(site, target, lookUp); });

    QString home;
    if (!m_downloader.download(m_websiteUrl, home, false) || m_state.stopRequested) {
        noteProxyFailure();
        return QString();
    }
    findContactPages(home);
    if (m_state.stopRequested)
        return QString();
    // The setting is read again: it may have been switched off during the download.
    if (m_settings.ExtractEmailsEnabled) {
        extractEmailsFromPage(home);
        for (const QString& address : std::as_const(m_mailAddresses))
            addEmail(address);
        extractContactPageEmails();
    }
    if (m_state.stopRequested || !m_proxyFailure.isEmpty())
        return QString();
    QString joined;
    for (const QString& found : std::as_const(m_emails)) {
        const qsizetype separator = joined.isEmpty() ? 0 : 1;
        if (joined.size() + separator + found.size() > BusinessRecord::MaxValueLength)
            continue;
        if (separator != 0)
            joined += QLatin1Char(';');
        joined += found;
    }
    return joined;
}

void EmailHarvester::addContactPage(const QString& link) {
    if (m_contactPageKeys.insert(link))
        m_contactPages.append(link);
}

void EmailHarvester::findContactPages(const QString& page) {
    WorkingText working(page);
    for (;;) {
        // Both searches remember what they found (WorkingText), so a marker that does not
        // occur any more is not looked for again from every link: the scan is linear.
        const qsizetype doubleAt = working.indexOf(DoubleQuoteMarker);
        const qsizetype singleAt = working.indexOf(SingleQuoteMarker);
        if (doubleAt < 0 && singleAt < 0)
            break;
        const bool doubleForm = doubleAt >= 0 && (singleAt < 0 || doubleAt < singleAt);
        const QString link = doubleForm
                                 ? ExtractTagValue(DoubleQuoteMarker, QStringLiteral("\""), working)
                                 : ExtractTagValue(SingleQuoteMarker, QStringLiteral("'"), working);
        const QString text =
            link.isEmpty() ? QString()
                           : ExtractTagValue(QStringLiteral(">"), QStringLiteral("<"), working);
        for (const QString& keyword : std::as_const(m_anchorKeywords)) {
            if (containsKeyword(text, keyword))
                addContactPage(link);
        }
        for (const QString& keyword : std::as_const(m_addressKeywords)) {
            if (containsKeyword(link, keyword))
                addContactPage(link);
        }
    }

    // Made absolute as a browser does: relative to the page the links stand on. The cap keeps
    // one website from queueing thousands of downloads (each with the download routine's
    // random wait): 20 covers a link for each of the 13 distinct keywords with room for
    // variants, which is more than a business site has contact-like pages, while a hostile
    // site costs at most 21 downloads.
    const QUrl website = absoluteBase(m_websiteUrl);
    const QString finalAddress = m_downloader.lastPageAddress();
    const QUrl base = finalAddress.isEmpty() ? website : absoluteBase(finalAddress);
    const QUrl home = base.adjusted(QUrl::RemoveFragment);
    // What costs nothing comes first: mail addresses taken, other schemes, the home page and
    // repeats dropped.
    QList<QUrl> candidates;
    QSet<QString> seen;
    m_mailAddresses.clear();
    for (const QString& link : std::as_const(m_contactPages)) {
        QString written = TrimControls(link);
        written.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
        const QUrl target = base.resolved(QUrl(written));
        if (target.scheme().compare(QLatin1String("mailto"), Qt::CaseInsensitive) == 0) {
            forEachEmailAddress(target.path(), [this](QStringView address) {
                m_mailAddresses.append(address.toString());
            });
            continue;
        }
        if (!isWebAddress(target))
            continue;
        const QUrl page = target.adjusted(QUrl::RemoveFragment);
        if (page == home || seen.contains(page.toString(QUrl::FullyEncoded)))
            continue;
        seen.insert(page.toString(QUrl::FullyEncoded));
        candidates.append(page);
    }
    // Then the link rule, whose lookups are part of the website's time: only for links that
    // could still be fetched. A refused link takes no place among the pages.
    const HostAddressLookup lookUp = hostLookupOf(m_downloader);
    QStringList pages;
    for (const QUrl& page : std::as_const(candidates)) {
        if (pages.size() >= MaxContactPages || m_downloader.timeBudgetSpent() ||
            m_state.stopRequested)
            break;
        if (mayFollowLink(website, page, lookUp) && mayFollowLink(base, page, lookUp))
            pages.append(page.toString(QUrl::FullyEncoded));
    }
    m_contactPages = pages;
}

void EmailHarvester::addEmail(const QString& address) {
    if (address == m_config.placeholderEmail || m_emails.size() >= MaxEmailAddresses)
        return;
    if (m_emailKeys.insert(address))
        m_emails.append(address);
}

void EmailHarvester::extractEmailsFromPage(const QString& page) {
    forEachEmailAddress(page, [this](QStringView address) { addEmail(address.toString()); });
}

void EmailHarvester::extractContactPageEmails() {
    // A copy: the downloads process window messages.
    const QStringList pages = m_contactPages;
    for (const QString& page : pages) {
        if (m_state.stopRequested || m_emails.size() >= MaxEmailAddresses)
            break;
        QString source;
        if (m_downloader.download(page, source, false)) {
            extractEmailsFromPage(source);
        } else if (noteProxyFailure()) {
            break; // the way out is down: the pages left would fail the same way
        }
    }
}

bool EmailHarvester::noteProxyFailure() {
    if (m_state.stopRequested || !m_downloader.lastFailureProxyFault())
        return false;
    m_proxyFailure = m_downloader.lastFailure();
    return true;
}

} // namespace ferrovane
