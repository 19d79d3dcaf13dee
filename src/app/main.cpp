#include "app/AppSession.h"
#include "app/Edition.h"
#include "app/ExitOnLastWindowClosed.h"
#include "app/MainWindow.h"
#include "app/QtFileDialogs.h"
#include "app/QtMessageBoxes.h"
#include "app/dialogs/QtListDialogs.h"
#include "common/LocationDatabase.h"
#include "platform/Shell.h"
#include "platform/SingleInstance.h"

#include <QApplication>
#include <QMessageBox>

#include <cstdio>

int main(int argc, char* argv[]) {
    using namespace ferrovane;

    // The guard comes first: a second copy ends at once, without a window or a message.
    SingleInstance instance(QString::fromLatin1(InstanceGuid));
    const SingleInstance::Outcome outcome = instance.acquire();
    if (outcome == SingleInstance::Outcome::AlreadyRunning)
        return 0;

    QApplication app(argc, argv);
    if (outcome == SingleInstance::Outcome::Failed) {
        std::fprintf(stderr, "%s\n", qPrintable(instance.errorText()));
        QMessageBox::critical(nullptr, QStringLiteral("Error"), instance.errorText());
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
