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
    for (const QString& line : lines) {
        if (std::optional<ProxySettings> proxy = proxyFromRandomLine(line))
            m_usable.push_back(std::move(*proxy));
    }
    reopen();
}

void RandomProxyDraw::reopen() {
    m_open.clear();
    m_open.reserve(m_usable.size());
    for (qsizetype i = 0; i < qsizetype(m_usable.size()); ++i) {
        if (m_refused.isEmpty() || !m_refused.contains(keyOf(m_usable[size_t(i)])))
            m_open.push_back(i);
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

void RandomProxyDraw::refuse(const ProxySettings& proxy) {
    // A refusal comes from a request, so one pass over the open lines costs little beside it.
    const QString key = keyOf(proxy);
    if (m_refused.contains(key))
        return;
    m_refused.insert(key);
    std::erase_if(m_open, [&](qsizetype line) { return keyOf(m_usable[size_t(line)]) == key; });
}

void RandomProxyDraw::forgetRefusals() {
    if (m_refused.isEmpty())
        return;
    m_refused.clear();
    reopen();
}

} // namespace ferrovane
