#pragma once

#include <QString>
#include <QStringList>

namespace ferrovane {

class Launcher;
class MessageBoxes;
class PageDownloader;

// Asks the update folder for the newest version and, when it is newer than the running one and
// the user agrees twice, starts the updater beside the program. Holds no widget.
class UpdateCheck final {
public:
    struct Place {
        QString updateUrl;     // the update folder's address, ending in "/"
        QString appVersion;    // the running version, "4.21"
        QString programFolder; // where the updater must lie
    };

    UpdateCheck(PageDownloader& downloader, MessageBoxes& boxes, Launcher& launcher, Place place);

    // Runs the whole check. True when the updater has been asked to start: the caller then
    // closes the main window the ordinary way. A description of fewer than three lines raises
    // AppError. silent suppresses the answer that nothing newer exists and the warning that
    // the update server could not be reached.
    [[nodiscard]] bool run(bool silent);

    // A version text as a number with "." as the decimal separator whatever the locale; 0 when
    // it is not a plain decimal number (digits, optionally "." and more digits). Single precision,
    // so "4.21" equals 4.21 read anywhere else.
    static float versionNumber(const QString& text);
    // The version text of a description: line 3 without its first "Version=".
    static QString offeredVersion(const QString& description);
    static QString updaterPath(const QString& programFolder);

private:
    PageDownloader& m_downloader;
    MessageBoxes& m_boxes;
    Launcher& m_launcher;
    Place m_place;
};

} // namespace ferrovane
