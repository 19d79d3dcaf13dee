#pragma once

#include "app/dialogs/ListDialogs.h"

#include <QList>

#include <functional>

namespace ferrovane::test {

// Answers the list dialogs from a script and records what each was opened with. An answer
// left unset is Cancel.
class ScriptedListDialogs final : public ListDialogs {
public:
    struct Input {
        QString title;
        QString label;
        QString text;
    };
    struct Pick {
        QString title;
        std::optional<QString> entry;
    };

    QList<std::optional<QString>> inputAnswers;
    QList<std::optional<QStringList>> categoryUploads;
    QList<std::optional<LocationUpload>> locationUploads;
    QList<std::optional<QString>> pickAnswers;
    // Runs while the next dialog is open, as a command run from inside its modal loop would.
    std::function<void()> whileOpen;
    // Runs while the next location picker is created and filled, before it is shown.
    std::function<void()> whileFilling;

    QList<Input> inputs;
    int categoryUploadCount = 0;
    int locationUploadCount = 0;
    QList<Pick> picks;

    std::optional<QString> inputText(const QString& title, const QString& label,
                                     const QString& text) override;
    std::optional<QStringList> uploadCategories() override;
    std::optional<LocationUpload> uploadLocations() override;
    std::optional<QString> pickLocation(const QString& title, const std::optional<QString>& entry,
                                        const std::function<void()>& beforeShow) override;

private:
    void runWhileOpen();
};

} // namespace ferrovane::test
