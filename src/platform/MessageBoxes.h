#pragma once

#include <QString>

namespace ferrovane {

// The seam for modal message boxes: the window shows real ones, tests answer them.
class MessageBoxes {
public:
    enum class Kind { Information, Warning, Error, Confirmation };

    virtual ~MessageBoxes() = default;

    // Shows a modal box with OK (and Cancel when asked); true when the user pressed OK.
    virtual bool show(Kind kind, const QString& text, bool withCancel) = 0;

    void information(const QString& text) { show(Kind::Information, text, false); }
    void warning(const QString& text) { show(Kind::Warning, text, false); }
    void error(const QString& text) { show(Kind::Error, text, false); }
    bool confirm(const QString& text) { return show(Kind::Confirmation, text, true); }
    bool askInformation(const QString& text) { return show(Kind::Information, text, true); }
};

} // namespace ferrovane
