#include "engine/EmailHarvester.h"

#include "common/Config.h"
#include "common/RunState.h"
#include "common/Settings.h"
#include "common/Utilities.h"
#include "engine/PageDownloader.h"

namespace ferrovane {

namespace {

const QString DoubleQuoteMarker = QStringLiteral("href=\"");
const QString SingleQuoteMarker = QStringLiteral("href='");

bool containsKeyword(const QString& text, const QString& keyword) {
    return IndexOfAsciiCaseless(text, keyword) >= 0;
}

} // namespace

HarvestConfig HarvestConfig::fromConfig() {
    return HarvestConfig{config::value(config::Setting::HarvestSkipText),
                         config::value(config::Setting::PlaceholderEmail)};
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

QString EmailHarvester::harvestWebsite(const QString& address) {
    if (!address.isEmpty() && m_config.skipText.contains(address, Qt::CaseSensitive))
        return QString();
    m_websiteUrl = address;
    m_emails.clear();
    m_emailKeys.clear();
    m_contactPages.clear();
    m_contactPageKeys.clear();
    if (m_state.stopRequested)
        return QString();

    QString home;
    if (!m_downloader.download(m_websiteUrl, home, false) || m_state.stopRequested)
        return QString();
    findContactPages(home);
    if (m_state.stopRequested)
        return QString();
    // The setting is read again: it may have been switched off during the download.
    if (m_settings.ExtractEmailsEnabled) {
        extractEmailsFromPage(home);
        extractContactPageEmails();
    }
    if (m_state.stopRequested)
        return QString();
    return m_emails.join(QLatin1Char(';'));
}

void EmailHarvester::addContactPage(const QString& link) {
    if (m_contactPageKeys.insert(link))
        m_contactPages.append(link);
}

void EmailHarvester::findContactPages(const QString& page) {
    WorkingText working(page);
    for (;;) {
        const qsizetype doubleAt =
            IndexOfAsciiCaseless(working.whole(), DoubleQuoteMarker, working.position());
        const qsizetype singleAt =
            IndexOfAsciiCaseless(working.whole(), SingleQuoteMarker, working.position());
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

    for (QString& page : m_contactPages) {
        if (page.startsWith(QLatin1Char('/')))
            page.remove(0, 1);
        if (IndexOfAsciiCaseless(page, QStringLiteral("http://")) < 0 &&
            IndexOfAsciiCaseless(page, QStringLiteral("https://")) < 0)
            page.prepend(m_websiteUrl + QLatin1Char('/'));
    }
}

void EmailHarvester::extractEmailsFromPage(const QString& page) {
    QRegularExpressionMatchIterator matches = emailExpression().globalMatch(page);
    while (matches.hasNext()) {
        const QString address = matches.next().captured(0);
        if (address == m_config.placeholderEmail)
            continue;
        if (m_emailKeys.insert(address))
            m_emails.append(address);
    }
}

void EmailHarvester::extractContactPageEmails() {
    // A copy: the downloads process window messages.
    const QStringList pages = m_contactPages;
    for (const QString& page : pages) {
        if (m_state.stopRequested)
            break;
        QString source;
        if (m_downloader.download(page, source, false))
            extractEmailsFromPage(source);
    }
}

} // namespace ferrovane
