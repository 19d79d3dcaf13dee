#pragma once

#include <QString>

namespace ferrovane {

class EmailHarvester;
class PageDownloader;
struct Settings;

// What a place page of the map service gives. The reader writes only what the page holds;
// every other value keeps the caller's. verified, latitude and longitude are never written.
struct MapPlaceDetails {
    QString realCategory;
    QString verified;
    QString businessName;
    QString fullAddress;
    QString address;
    QString city;
    QString state;
    QString zip;
    QString country;
    QString phone;
    QString email;
    QString website;
    QString latitude;
    QString longitude;
    QString mapLink;
};

// Reads a business's details out of the markup of a place page of the map service: name,
// address parts, phones, website, category and map link, each cut out between fixed markers.
// The page comes through the download routine; the website is harvested for e-mail addresses
// when the record has none and harvesting is on, and only as a link of the page may be
// followed (mayFollowLink): a public page's website in the user's own network is not visited.
class MapPageReader final {
public:
    // pagesRead counts the pages that arrived; mapServiceHost is configuration by default.
    MapPageReader(PageDownloader& downloader, const Settings& settings, EmailHarvester& harvester,
                  int& pagesRead, QString mapServiceHost = {});

    // False when the page could not be downloaded: then nothing is written.
    bool readDetails(const QString& pageUrl, MapPlaceDetails& details);

private:
    PageDownloader& m_downloader;
    const Settings& m_settings;
    EmailHarvester& m_harvester;
    int& m_pagesRead;
    QString m_mapServiceHost;
};

} // namespace ferrovane
