#pragma once

#include <QString>

#include <array>

namespace ferrovane {

// One row of the results list: 17 texts in column order, plus the place id that the places
// search gives a row it lists (rows loaded back from a results file have none).
struct BusinessRecord {
    enum Field {
        Category,
        RealCategory,
        Location,
        BusinessName,
        FullAddress,
        Address,
        City,
        State,
        ZipCode,
        Country,
        Phone,
        Email,
        Website,
        Latitude,
        Longitude,
        MapLink,
        DetailsLink,
    };
    static constexpr int FieldCount = 17;
    // The longest value kept from a service's reply: megabytes of business name froze the list
    // and swelled every file and post.
    static constexpr qsizetype MaxValueLength = 4096;

    std::array<QString, FieldCount> values;
    QString placeId;
    bool hasPlaceId = false;

    const QString& operator[](Field f) const { return values[size_t(f)]; }
    QString& operator[](Field f) { return values[size_t(f)]; }

    // The text cut to MaxValueLength characters, never between the halves of a surrogate pair.
    static QString clipped(QString text) {
        if (text.size() > MaxValueLength)
            text.truncate(text.at(MaxValueLength - 1).isHighSurrogate() ? MaxValueLength - 1
                                                                        : MaxValueLength);
        return text;
    }
    void clipValues() {
        for (QString& value : values)
            value = clipped(std::move(value));
        placeId = clipped(std::move(placeId));
    }
};

} // namespace ferrovane
