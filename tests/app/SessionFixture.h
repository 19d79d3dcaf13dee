#pragma once

#include "app/AppSession.h"
#include "support/ScriptedFileDialogs.h"
#include "support/ScriptedLauncher.h"
#include "support/ScriptedListDialogs.h"
#include "support/ScriptedMessageBoxes.h"

namespace ferrovane::test {

// A session without a window, its questions answered by scripts.
struct SessionFixture {
    ScriptedMessageBoxes boxes;
    ScriptedFileDialogs dialogs;
    ScriptedListDialogs listDialogs;
    ScriptedLauncher launcher;
    AppSession session;

    explicit SessionFixture(const QStringList& arguments = {}, TaskRunner* runner = nullptr)
        : session(arguments, Seams{boxes, dialogs, listDialogs, launcher, runner}) {}
};

} // namespace ferrovane::test
