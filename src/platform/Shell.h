#pragma once

#include <QString>
#include <QStringList>

namespace ferrovane {

// Hands an http or https address to the desktop's default handler as one whole item; any
// other scheme opens nothing. True when the desktop took the address.
bool OpenURL(const QString& url);

// The user's documents folder, without a trailing separator; raises AppError with
// "Could not find MyDocuments folder location." when the system cannot tell.
QString GetMyDocumentsFolder();

// The seam for handing work to the desktop: opening addresses and starting programs. The
// program uses it as it is; tests override it to record what would have been started.
class Launcher {
public:
    virtual ~Launcher() = default;

    // OpenURL above.
    virtual bool openUrl(const QString& url);
    // Starts the program detached, with the arguments as a list and no shell in between.
    virtual bool startDetached(const QString& program, const QStringList& arguments);
};

} // namespace ferrovane
