/*
 * Fills a place record from one downloaded map-service page by cutting values out of the markup
 * between fixed markers. Most scans start again from a fresh WorkingText over the same page, so
 * their order does not matter. The exception is the category, which reads on from where the
 * website scan stopped. Records with country "IT" that lack a zip or street are split from the
 * full address. Last, an empty e-mail may be harvested from the website, with the page's final
 * address as the link's origin.
 */
#include "engine/MapPageReader.h"

#include "common/Config.h"
#include "common/MessagePump.h"
#include "common/Settings.h"
#include "common/Utilities.h"
#include "engine/AddressSplitters.h"
#include "engine/EmailHarvester.h"
#include "engine/PageDownloader.h"

#include <QStringList>
#include <QUrl>

namespace ferrovane {

namespace {

// The text between the end of the tag that holds the marker and the next tag.
QString readMarker(const QString& marker, WorkingText& working) {
    // This first cut only moves the working text past the marker and the rest of its tag; its
    // value is dropped.
    ExtractTagValue(marker, QStringLiteral(">"), working);
    return ExtractTagValue(QStringLiteral(">"), QStringLiteral("<"), working);
}

// CleanText runs first, then TrimControls on its result.
QString cleaned(const QString& text) {
    return TrimControls(CleanText(text));
}

} // namespace

MapPageReader::MapPageReader(PageDownloader& downloader, const Settings& settings,
                             EmailHarvester& harvester, int& pagesRead, QString mapServiceHost)
    : m_downloader(downloader)
    , m_settings(settings)
    , m_harvester(harvester)
    , m_pagesRead(pagesRead)
    , m_mapServiceHost(mapServiceHost.isEmpty() ? config::value(config::Setting::MapServiceHost)
                                                : std::move(mapServiceHost)) {}

bool MapPageReader::readDetails(const QString& pageUrl, MapPlaceDetails& d) {
    QString page;
    if (!m_downloader.download(pageUrl, page, true))
        return false;
    // The website the page names is a link of the page, where the page came from.
    const QString pageAddress = m_downloader.lastPageAddress();
    // Falls back to the requested URL when the downloader cannot tell where the page ended up
    // after redirects.
    const QUrl namedBy(pageAddress.isEmpty() ? pageUrl : pageAddress);
    // Counted only for pages that arrived, before any value is read.
    ++m_pagesRead;
    // Each step reads only when its marker is still ahead; a fresh working text starts again
    // from the top of the page.
    WorkingText working(page);

    const QString nameMarker = QStringLiteral("Xia ");
    if (working.contains(nameMarker))
        d.businessName = cleaned(readMarker(nameMarker, working));
    // The working text is not reset here, so the alternative marker is looked for only after
    // wherever the first scan stopped.
    const QString altNameMarker = QStringLiteral("rna Xia");
    if (d.businessName.isEmpty() && working.contains(altNameMarker))
        d.businessName = cleaned(readMarker(altNameMarker, working));

    working = WorkingText(page);
    const QString fullAddressMarker = QStringLiteral("d-s YKa");
    if (working.contains(fullAddressMarker)) {
        ExtractTagValue(fullAddressMarker, QStringLiteral(">"), working);
        // Unlike most cuts, this one runs up to the closing span rather than the next tag.
        d.fullAddress =
            cleaned(ExtractTagValue(QStringLiteral(">"), QStringLiteral("</span>"), working));
    }

    working = WorkingText(page);
    // One working text serves all five markers, so each is searched for only after the last one
    // that was found.
    const std::pair<const char*, QString*> addressSteps[] = {
        {"streetAddress", &d.address}, {"addressCountry", &d.country}, {"addressRegion", &d.state},
        {"addressLocality", &d.city},  {"postalCode", &d.zip},
    };
    for (const auto& [marker, value] : addressSteps) {
        if (working.contains(QLatin1String(marker)))
            *value = cleaned(readMarker(QLatin1String(marker), working));
    }
    // The parts start from the values already read and are copied back whole, so the split may
    // replace any of the four.
    if (!d.fullAddress.isEmpty() && (d.zip.isEmpty() || d.address.isEmpty()) &&
        d.country == QLatin1String("IT")) {
        AddressParts parts{d.address, d.city, d.state, d.zip};
        splitItalianAddress(d.fullAddress, parts);
        d.address = parts.street;
        d.city = parts.city;
        d.state = parts.state;
        d.zip = parts.zip;
    }

    working = WorkingText(page);
    const QString phoneMarker = QStringLiteral("Ny nkb");
    // Runs only when the caller's record has no phone. Each match is appended, so two numbers give
    // "a, b". An empty value ends the loop early.
    if (d.phone.isEmpty() && working.contains(phoneMarker)) {
        QStringList phones;
        while (working.contains(phoneMarker)) {
            const QString phone = CleanText(readMarker(phoneMarker, working));
            // Lets pending events run between matches.
            ProcessMessages();
            if (phone.isEmpty())
                break;
            phones << phone;
        }
        d.phone = phones.join(QStringLiteral(", "));
    }

    working = WorkingText(page);
    const QString websiteMarker = QStringLiteral("Ny qkb");
    if (working.contains(websiteMarker)) {
        ExtractTagValue(websiteMarker, QStringLiteral("d-s"), working);
        ExtractTagValue(QStringLiteral("d-s"), QStringLiteral(">"), working);
        QString website =
            cleaned(ExtractTagValue(QStringLiteral(">"), QStringLiteral("<"), working));
        if (!website.isEmpty())
            website.prepend(CountChar(website, QLatin1Char('.')) >= 2
                                ? QStringLiteral("http://")
                                : QStringLiteral("http://www."));
        d.website = website;
    }

    // The category follows the website, on the same working text.
    d.realCategory.clear();
    const QString categoryMarker = QStringLiteral("Ny");
    if (working.contains(categoryMarker))
        d.realCategory = cleaned(TrimControls(readMarker(categoryMarker, working)));

    working = WorkingText(page);
    // With this marker, the link is the image's src with "http:" put in front. Otherwise, the tile
    // address on the map service host is cut up to ")".
    if (working.contains(QStringLiteral("zYa"))) {
        ExtractTagValue(QStringLiteral("zYa"), QStringLiteral("d-s Gl"), working);
        ExtractTagValue(QStringLiteral("d-s Gl"), QStringLiteral("src=\""), working);
        d.mapLink = QStringLiteral("http:") +
                    ExtractTagValue(QStringLiteral("src=\""), QStringLiteral("\""), working);
    } else {
        const QString tile = m_mapServiceHost + QStringLiteral("/maps/vt/data=");
        d.mapLink =
            QStringLiteral("http://") + tile + ExtractTagValue(tile, QStringLiteral(")"), working);
    }

    // The page never writes the e-mail, so only a caller's empty value leads to harvesting.
    if (d.email.isEmpty() && !d.website.isEmpty() && m_settings.ExtractEmailsEnabled)
        d.email = m_harvester.harvestWebsite(d.website, namedBy);
    return true;
}

} // namespace ferrovane
