#pragma once

#include "common/RunView.h"

#include <QSignalSpy>
#include <QStringList>

namespace ferrovane::test {

// The texts status panel 0 showed, in order, from a spy on RunView::statusTextChanged.
inline QStringList activityTexts(const QSignalSpy& spy) {
    QStringList texts;
    for (const QList<QVariant>& call : spy) {
        if (call.at(0).toInt() == RunView::ActivityPanel)
            texts.append(call.at(1).toString());
    }
    return texts;
}

} // namespace ferrovane::test
