#pragma once

#include <functional>

namespace ferrovane {

class MessageBoxes;

// Runs a command's body so that no error crosses the event loop: an escaping error is shown
// in the standard error box and the command ends there; the program goes on.
class CommandGuard final {
public:
    explicit CommandGuard(MessageBoxes& boxes)
        : m_boxes(boxes) {}

    // afterError runs before the box is shown (a run clears runInProgress there).
    void run(const std::function<void()>& body, const std::function<void()>& afterError = {});

private:
    MessageBoxes& m_boxes;
};

} // namespace ferrovane
