/*
 * Builds a lock path of name plus ".lock" in the given folder and takes it with QLockFile without
 * waiting. acquire maps the lock's result and error onto First, AlreadyRunning or Failed, and
 * fills the error text only for Failed.
 */
#include "platform/SingleInstance.h"

#include <QDir>
#include <QLockFile>
#include <QStandardPaths>

namespace ferrovane {

QString SingleInstance::runtimeFolder() {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return folder.isEmpty() ? QDir::tempPath() : folder;
}

SingleInstance::SingleInstance(const QString& folder, const QString& name) {
    m_path = QDir(folder).filePath(name + QStringLiteral(".lock"));
    m_lock = std::make_unique<QLockFile>(m_path);
    // Only a lock whose owner process is gone counts as stale, however old it is.
    m_lock->setStaleLockTime(0);
}

SingleInstance::~SingleInstance() = default;

SingleInstance::Outcome SingleInstance::acquire() {
    // A zero timeout tries once and returns at once. A lock whose owner process is gone is removed
    // and taken here.
    if (m_lock->tryLock(0))
        return Outcome::First;
    switch (m_lock->error()) {
    // The lock is held by a process that is still alive.
    case QLockFile::LockFailedError:
        return Outcome::AlreadyRunning;
    case QLockFile::PermissionError:
        m_error = QStringLiteral("Cannot create the instance lock %1: access denied.").arg(m_path);
        return Outcome::Failed;
    default:
        m_error = QStringLiteral("Cannot create the instance lock %1.").arg(m_path);
        return Outcome::Failed;
    }
}

} // namespace ferrovane
