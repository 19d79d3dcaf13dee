/*
 * Each dialog call records its arguments, runs any one-shot action the test queued, then takes the
 * next scripted answer; nullopt, meaning Cancel, comes back once the answers run out.
 */
#include "support/ScriptedListDialogs.h"

namespace ferrovane::test {

namespace {

// Answers are consumed front to back in call order, and an empty list yields nullopt instead of
// failing.
template <class T> std::optional<T> next(QList<std::optional<T>>& answers) {
    if (answers.isEmpty())
        return std::nullopt;
    return answers.takeFirst();
}

} // namespace

void ScriptedListDialogs::runWhileOpen() {
    if (whileOpen) {
        // Cleared before the call, so the action fires once and a dialog it opens itself does not
        // rerun it.
        auto action = std::move(whileOpen);
        whileOpen = nullptr;
        action();
    }
}

std::optional<QString> ScriptedListDialogs::inputText(const QString& title, const QString& label,
                                                      const QString& text) {
    inputs.append(Input{title, label, text});
    runWhileOpen();
    return next(inputAnswers);
}

std::optional<QStringList> ScriptedListDialogs::uploadCategories() {
    ++categoryUploadCount;
    runWhileOpen();
    return next(categoryUploads);
}

std::optional<LocationUpload> ScriptedListDialogs::uploadLocations() {
    ++locationUploadCount;
    runWhileOpen();
    return next(locationUploads);
}

std::optional<QString> ScriptedListDialogs::pickLocation(const QString& title,
                                                         const std::optional<QString>& entry,
                                                         const std::function<void()>& beforeShow) {
    picks.append(Pick{title, entry});
    // whileFilling runs before beforeShow and whileOpen, as filling the picker precedes showing
    // it.
    if (whileFilling) {
        auto action = std::move(whileFilling);
        whileFilling = nullptr;
        action();
    }
    if (beforeShow)
        beforeShow();
    runWhileOpen();
    return next(pickAnswers);
}

} // namespace ferrovane::test
