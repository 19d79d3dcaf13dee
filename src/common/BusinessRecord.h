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

    std::array<QString, FieldCount> values;
    QString placeId;
    bool hasPlaceId = false;

    const QString& operator[](Field f) const { return values[size_t(f)]; }
    QString& operator[](Field f) { return values[size_t(f)]; }
};

} // namespace ferrovane
