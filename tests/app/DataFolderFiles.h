#pragma once

#include "data/DataFolder.h"
#include "platform/OsVersion.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTest>

namespace ferrovane::test {

// The per-user data folder a session of the test opens (test mode keeps it out of the user's).
inline QString dataFolder() {
    return DataFolderPath(appDataLocation());
}

inline void writeData(const QString& name, const QByteArray& bytes) {
    QDir().mkpath(dataFolder());
    QFile file(dataFolder() + "/" + name);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Empty when the file is missing.
inline QByteArray readData(const char* name) {
    QFile file(dataFolder() + "/" + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace ferrovane::test
