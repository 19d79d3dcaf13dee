#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace ferrovane {

// What the location upload hands over: the lines as typed or loaded, and the country field.
struct LocationUpload {
    QStringList lines;
    QString country;
    friend bool operator==(const LocationUpload&, const LocationUpload&) = default;
};

// The dialogs of the category and location lists. Each call shows its dialog modally and
// returns what it was closed with; nothing when it was cancelled. The panels call this
// interface, so tests answer it from a script.
class ListDialogs {
public:
    virtual ~ListDialogs() = default;

    // The one-field input: title and label name what is asked ("Add Category", "Category"),
    // text presets the field. The value as typed, untrimmed; never blank.
    virtual std::optional<QString> inputText(const QString& title, const QString& label,
                                             const QString& text) = 0;

    // The lines of the category upload, first to last, untrimmed, as the user typed or
    // loaded them (never as wrapped on screen).
    virtual std::optional<QStringList> uploadCategories() = 0;

    // The lines and the country of the location upload, untrimmed.
    virtual std::optional<LocationUpload> uploadLocations() = 0;

    // The location picker under the given title. entry, when given, is shown in it first (an
    // Edit); without one it starts on the United States with nothing chosen (an Add). Creating
    // and filling the picker processes messages; beforeShow runs once that is done, right
    // before the picker is shown. The entry that the choices describe when closed with Ok; it
    // may be empty.
    virtual std::optional<QString> pickLocation(const QString& title,
                                                const std::optional<QString>& entry,
                                                const std::function<void()>& beforeShow) = 0;
};

} // namespace ferrovane
