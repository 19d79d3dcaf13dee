/*
 * Runs a command body and turns an AppError, a std::exception or any other thrown value into
 * message text. It then runs the optional cleanup and shows the text in an error box.
 */
#include "app/CommandGuard.h"

#include "common/AppError.h"
#include "platform/MessageBoxes.h"

#include <QString>

#include <exception>

namespace ferrovane {

void CommandGuard::run(const std::function<void()>& body, const std::function<void()>& afterError) {
    QString text;
    try {
        body();
        return;
    } catch (const AppError& e) {
        text = e.message();
    } catch (const std::exception& e) {
        text = QString::fromLocal8Bit(e.what());
    } catch (...) {
        text = QStringLiteral("An unknown error occurred.");
    }
    if (afterError)
        afterError();
    m_boxes.error(text);
}

} // namespace ferrovane
