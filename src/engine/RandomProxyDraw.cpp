#include "engine/RandomProxyDraw.h"

namespace ferrovane {

namespace {

// Equal keys for equal proxies: the same way out with the same credentials.
QString keyOf(const ProxySettings& proxy) {
    QString key = proxyAddressText(proxy);
    if (proxy.authenticate)
        key += QLatin1Char('\n') + proxy.userName + QLatin1Char('\n') + proxy.password;
    return key;
}

} // namespace

void RandomProxyDraw::read(const QStringList& lines) {
    m_lines = lines;
    m_read = true;
    m_usable.clear();
    m_linesOf.clear();
    m_indexed = false;
    m_open.clear();
    m_openAt.clear();
    for (const QString& line : lines) {
        if (std::optional<ProxySettings> proxy = proxyFromRandomLine(line))
            m_usable.push_back(std::move(*proxy));
    }
    m_openAt.reserve(m_usable.size());
    m_open.reserve(m_usable.size());
    for (qsizetype i = 0; i < qsizetype(m_usable.size()); ++i) {
        if (!m_refused.isEmpty() && m_refused.contains(keyOf(m_usable[size_t(i)]))) {
            m_openAt.push_back(-1);
        } else {
            m_openAt.push_back(qsizetype(m_open.size()));
            m_open.push_back(i);
        }
    }
}

RandomProxyDraw::Draw RandomProxyDraw::draw(const QStringList& lines,
                                            const RandomBelow& randomBelow) {
    // An unchanged list shares its storage with the one read, and compares equal at once. An
    // equal list in new storage (the dialog's Ok) is compared once and then kept.
    if (!m_read || !(lines == m_lines))
        read(lines);
    else
        m_lines = lines;
    if (m_open.empty())
        return {m_usable.empty() ? Outcome::NoUsableLine : Outcome::AllRefused, {}};
    const auto count = quint32(m_open.size());
    const qsizetype line = m_open[size_t(randomBelow(count) % count)];
    return {Outcome::Drawn, m_usable[size_t(line)]};
}

void RandomProxyDraw::close(qsizetype usable) {
    const qsizetype at = m_openAt[size_t(usable)];
    if (at < 0)
        return;
    const qsizetype last = m_open.back();
    m_open[size_t(at)] = last;
    m_openAt[size_t(last)] = at;
    m_open.pop_back();
    m_openAt[size_t(usable)] = -1;
}

void RandomProxyDraw::refuse(const ProxySettings& proxy) {
    // The lines are looked up by their proxy from the first refusal on; most lists never need it.
    if (!m_indexed) {
        for (qsizetype i = 0; i < qsizetype(m_usable.size()); ++i)
            m_linesOf[keyOf(m_usable[size_t(i)])].append(i);
        m_indexed = true;
    }
    const QString key = keyOf(proxy);
    m_refused.insert(key);
    for (const qsizetype usable : m_linesOf.value(key))
        close(usable);
}

void RandomProxyDraw::forgetRefusals() {
    if (m_refused.isEmpty())
        return;
    m_refused.clear();
    m_open.clear();
    for (qsizetype i = 0; i < qsizetype(m_usable.size()); ++i) {
        m_openAt[size_t(i)] = qsizetype(m_open.size());
        m_open.push_back(i);
    }
}

} // namespace ferrovane
