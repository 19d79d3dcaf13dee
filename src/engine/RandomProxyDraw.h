#pragma once

#include "engine/ProxyChoice.h"
#include "platform/HttpTypes.h"

#include <QSet>
#include <QStringList>

#include <vector>

namespace ferrovane {

// Draws the proxies of the random list: each time uniformly among its usable lines that have
// not been refused, which is what drawing lines at random and skipping the unusable ones
// gives. The usable lines are read once for each list, so a draw from an unchanged list costs
// nothing however long it is; a list that has changed (the settings dialog may replace it
// during a run) is read again, and the refusals carry over to its equal lines.
class RandomProxyDraw final {
public:
    enum class Outcome { Drawn, NoUsableLine, AllRefused };
    struct Draw {
        Outcome outcome = Outcome::NoUsableLine;
        ProxySettings proxy; // when Drawn
    };

    Draw draw(const QStringList& lines, const RandomBelow& randomBelow);
    // The lines that give this proxy are not drawn again until forgetRefusals.
    void refuse(const ProxySettings& proxy);
    void forgetRefusals();

private:
    void read(const QStringList& lines);
    // The usable lines that are not refused, afresh.
    void reopen();

    QStringList m_lines; // the list the usable lines were read from
    bool m_read = false;
    std::vector<ProxySettings> m_usable;
    std::vector<qsizetype> m_open; // usable lines not refused
    QSet<QString> m_refused;       // keys of the refused proxies
};

} // namespace ferrovane
