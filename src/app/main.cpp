#include "app/AppSession.h"
#include "app/DesktopIdentity.h"
#include "app/Edition.h"
#include "app/ExitOnLastWindowClosed.h"
#include "app/MainWindow.h"
#include "app/QtFileDialogs.h"
#include "app/QtMessageBoxes.h"
#include "app/dialogs/QtListDialogs.h"
#include "common/LocationDatabase.h"
#include "data/DataFolder.h"
#include "platform/OsVersion.h"
#include "platform/Shell.h"
#include "platform/SingleInstance.h"

#include <QApplication>
#include <QMessageBox>

#include <cstdio>
#include <optional>

int main(int argc, char* argv[]) {
    using namespace ferrovane;

    // The guard comes first: a second copy ends at once, without a window or a message. The
    // lock lies beside the data, so two copies with different runtime folders still cannot
    // overwrite each other's saves. A data folder that cannot hold the lock cannot hold saves
    // either; the runtime folder guards then.
    const QString lockName = QString::fromLatin1(InstanceGuid);
    std::optional<SingleInstance> instance;
    instance.emplace(PrepareDataFolder(appDataLocation()), lockName);
    SingleInstance::Outcome outcome = instance->acquire();
    if (outcome == SingleInstance::Outcome::Failed) {
        instance.emplace(SingleInstance::runtimeFolder(), lockName);
        outcome = instance->acquire();
    }
    if (outcome == SingleInstance::Outcome::AlreadyRunning)
        return 0;

    QApplication app(argc, argv);
    announceToDesktop();
    if (outcome == SingleInstance::Outcome::Failed) {
        std::fprintf(stderr, "%s\n", qPrintable(instance->errorText()));
        QMessageBox::critical(nullptr, QStringLiteral("Error"), instance->errorText());
        return 1;
    }

    QtMessageBoxes boxes;
    QtFileDialogs fileDialogs;
    QtListDialogs listDialogs(boxes, fileDialogs, LocationDatabasePath());
    Launcher launcher;
    AppSession session(QCoreApplication::arguments().mid(1),
                       Seams{boxes, fileDialogs, listDialogs, launcher});
    MainWindow window(session);
    const ExitOnLastWindowClosed exitOnClose(app);
    boxes.setParentWidget(&window);
    fileDialogs.setParentWidget(&window);
    listDialogs.setParentWidget(&window);
    window.show();
    return app.exec();
}
