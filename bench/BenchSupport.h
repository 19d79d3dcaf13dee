#pragma once

#include "app/AppSession.h"
#include "app/MainWindow.h"
#include "app/dialogs/ListDialogs.h"
#include "common/BusinessRecord.h"
#include "common/Config.h"
#include "common/MessagePump.h"
#include "platform/FileDialogs.h"
#include "platform/MessageBoxes.h"
#include "platform/Shell.h"

#include <QString>
#include <QTemporaryDir>

namespace ferrovane::bench {

// Answers every message box with OK, so a benchmark never stops at a question.
class SilentBoxes final : public MessageBoxes {
public:
    bool show(Kind, const QString&, bool) override { return true; }
};

// Cancels every file and folder dialog.
class NoFileDialogs final : public FileDialogs {
public:
    std::optional<QString> saveFile(const SaveFileRequest&) override { return std::nullopt; }
    std::optional<QString> openFile(const OpenFileRequest&) override { return std::nullopt; }
    std::optional<QString> selectFolder(const QString&) override { return std::nullopt; }
};

// Cancels every list dialog but a category upload that a benchmark has set up.
class NoListDialogs final : public ListDialogs {
public:
    std::optional<QStringList> categoryLines;

    std::optional<QString> inputText(const QString&, const QString&, const QString&) override {
        return std::nullopt;
    }
    std::optional<QStringList> uploadCategories() override { return categoryLines; }
    std::optional<LocationUpload> uploadLocations() override { return std::nullopt; }
    std::optional<QString> pickLocation(const QString&, const std::optional<QString>&,
                                        const std::function<void()>&) override {
        return std::nullopt;
    }
};

// The window works in a home of its own, never in the user's data folder.
struct ThrowawayHome {
    QTemporaryDir dir;
    ThrowawayHome() {
        for (const char* variable : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
            qputenv(variable, dir.path().toLocal8Bit());
        made() = true;
    }
    static bool& made() {
        static bool once = false;
        return once;
    }
    // A throwaway home for the rest of the process, unless a benchmark has made its own.
    static void ensure() {
        if (made())
            return;
        static ThrowawayHome home;
    }
};

// What a shown window reaches outside itself: a throwaway home, and for the start-up update
// check a closed port on loopback, never the update server.
struct Sandbox {
    Sandbox() {
        ThrowawayHome::ensure();
        qputenv(config::envName(config::Setting::UpdateUrl), "http://127.0.0.1:9/updates/");
    }
};

// The main window shown over a fresh session, as a user sees it, in a throwaway home; nothing
// asks, waits or leaves the machine.
struct ShownWindow {
    Sandbox sandbox; // first: the session reads the home and the address when it is made
    SilentBoxes boxes;
    NoFileDialogs dialogs;
    NoListDialogs listDialogs;
    Launcher launcher;
    AppSession session{QStringList{}, Seams{boxes, dialogs, listDialogs, launcher}};
    MainWindow window{session};

    ShownWindow() {
        window.show();
        ProcessMessages();
    }
};

// A record with values of the length the places search lists (about 400 bytes a row).
inline BusinessRecord SampleRecord(int i) {
    const QString n = QString::number(i);
    BusinessRecord r;
    r.values = {QStringLiteral("Dentist"),
                QStringLiteral("Dental Clinic"),
                QStringLiteral("Boston, MA"),
                QStringLiteral("Business ") + n + QStringLiteral(" Dental Care"),
                n + QStringLiteral(" Main Street, Boston, MA 02108, United States"),
                n + QStringLiteral(" Main Street"),
                QStringLiteral("Boston"),
                QStringLiteral("MA"),
                QStringLiteral("02108"),
                QStringLiteral("United States"),
                QStringLiteral("+1 617-555-0100"),
                QStringLiteral("info") + n + QStringLiteral("@example.com"),
                QStringLiteral("http://www.example") + n + QStringLiteral(".com"),
                QStringLiteral("42.35843"),
                QStringLiteral("-71.05977"),
                QStringLiteral("https://maps.example.com/?q=42.35843,-71.05977"),
                QStringLiteral("https://places.example.com/places/v1/places/840drt2y-") + n +
                    QStringLiteral(";context=Zmxvdy1pZD1hYjEyMzQ1Njc4OTA")};
    r.placeId = QStringLiteral("840drt2y-") + n;
    r.hasPlaceId = true;
    return r;
}

} // namespace ferrovane::bench
