#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QStringList>
#include <QTest>

#include <functional>

namespace ferrovane::test {

// The name server of a test: names get the addresses the table gives them, so no test asks a
// real one. A silent name gets no answer: its lookup waits as long as it is allowed to (or
// until it is told to end) and gives nothing, as a resolver whose server never answers.
struct NameTable {
    QHash<QString, QStringList> addresses; // a name not listed has no address
    std::function<bool(const QString& name)> silent;
    QStringList asked;       // every name looked up, in order
    QList<int> waits;        // the wait each lookup was allowed, in order
    QList<int> silentWaits;  // the same, of the silent names only
    bool endedEarly = false; // a silent lookup was told to end before its wait was over

    QList<QHostAddress> lookUp(const QString& name, int waitMs,
                               const std::function<bool()>& endEarly = {}) {
        asked << name;
        waits << waitMs;
        if (silent && silent(name)) {
            silentWaits << waitMs;
            QElapsedTimer clock;
            clock.start();
            while (clock.elapsed() < waitMs) {
                if (endEarly && endEarly()) {
                    endedEarly = true;
                    break;
                }
                QTest::qWait(int(std::min<qint64>(10, waitMs - clock.elapsed())));
            }
            return {};
        }
        QList<QHostAddress> found;
        for (const QString& address : addresses.value(name))
            found << QHostAddress(address);
        return found;
    }

    // For a client (name, wait, end early) and for the download routine (name, wait).
    auto resolver() {
        return [this](const QString& name, int waitMs, const std::function<bool()>& endEarly) {
            return lookUp(name, waitMs, endEarly);
        };
    }
    auto lookUpWithin() {
        return [this](const QString& name, int waitMs) { return lookUp(name, waitMs); };
    }

    int count(const QString& name) const { return int(asked.count(name)); }
    qint64 silentTime() const {
        qint64 total = 0;
        for (int wait : silentWaits)
            total += wait;
        return total;
    }
};

} // namespace ferrovane::test
