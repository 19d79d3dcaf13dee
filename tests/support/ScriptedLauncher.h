#pragma once

#include "platform/Shell.h"

#include <QList>
#include <QStringList>

namespace ferrovane::test {

// Records the addresses and programs the program hands to the desktop; opens and starts nothing.
class ScriptedLauncher final : public Launcher {
public:
    struct Started {
        QString program;
        QStringList arguments;
    };

    // What openUrl and startDetached answer.
    bool opens = true;
    bool starts = true;

    QStringList opened;
    QList<Started> started;

    bool openUrl(const QString& url) override {
        opened.append(url);
        return opens;
    }
    bool startDetached(const QString& program, const QStringList& arguments) override {
        started.append({program, arguments});
        return starts;
    }
};

} // namespace ferrovane::test
