#pragma once

#include <QString>

namespace ferrovane {

// Hands an http or https address to the desktop's default handler as one whole item; any
// other scheme opens nothing. True when the desktop took the address.
bool OpenURL(const QString& url);

// The user's documents folder, without a trailing separator; raises AppError with
// "Could not find MyDocuments folder location." when the system cannot tell.
QString GetMyDocumentsFolder();

} // namespace ferrovane
