#pragma once

#include <QString>

#include <memory>

class QLockFile;

namespace ferrovane {

// Keeps a second copy of the program from running: a lock file named after the instance GUID
// in the given folder (the data folder, so that one data folder has one program at a time).
// A lock left by a crashed copy is taken over.
class SingleInstance final {
public:
    enum class Outcome { First, AlreadyRunning, Failed };

    SingleInstance(const QString& folder, const QString& name);
    // The user's runtime folder, or the temporary folder when there is none.
    static QString runtimeFolder();
    ~SingleInstance();

    // Held until this object is destroyed (the end of the process).
    Outcome acquire();
    QString errorText() const { return m_error; }
    QString lockPath() const { return m_path; }

private:
    QString m_path;
    QString m_error;
    std::unique_ptr<QLockFile> m_lock;
};

} // namespace ferrovane
