/*
 * Builds JSON values whose object members keep insertion order, and serialises them compactly or
 * indented. A value is one of five kinds. Strings are escaped on output and raw kinds are copied
 * verbatim. Objects and arrays recurse through write, which carries the nesting level for
 * indentation.
 */
#include "fakes/OrderedJson.h"

namespace ferrovane::fakes {

namespace {

// Quotes and backslashes get a backslash, newline, return and tab their short escapes, and the
// rest is converted to UTF-8.
void writeString(QByteArray& out, const QString& text) {
    out += '"';
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        switch (c) {
        case u'"':
            out += "\\\"";
            break;
        case u'\\':
            out += "\\\\";
            break;
        case u'\n':
            out += "\\n";
            break;
        case u'\r':
            out += "\\r";
            break;
        case u'\t':
            out += "\\t";
            break;
        default:
            if (c < 0x20)
                out += "\\u" + QByteArray::number(c, 16).rightJustified(4, '0');
            else
                out += QString(ch).toUtf8();
        }
    }
    out += '"';
}

// Indents two spaces per level, so level 2 adds four spaces.
void newline(QByteArray& out, int level) {
    out += '\n';
    out += QByteArray(2 * level, ' ');
}

} // namespace

OrderedJson::OrderedJson(const QString& text)
    : m_kind(Kind::String)
    , m_text(text) {}

OrderedJson::OrderedJson(const char* text)
    : OrderedJson(QString::fromUtf8(text)) {}

OrderedJson::OrderedJson(int value)
    : m_kind(Kind::Raw)
    , m_text(QString::number(value)) {}

OrderedJson::OrderedJson(bool value)
    : m_kind(Kind::Raw)
    , m_text(value ? "true" : "false") {}

// The text is not checked, so it must already be valid JSON.
OrderedJson OrderedJson::number(const QString& text) {
    OrderedJson json;
    json.m_kind = Kind::Raw;
    json.m_text = text;
    return json;
}

OrderedJson OrderedJson::object(std::vector<std::pair<QString, OrderedJson>> members) {
    OrderedJson json;
    json.m_kind = Kind::Object;
    json.m_members = std::move(members);
    return json;
}

OrderedJson OrderedJson::array(std::vector<OrderedJson> items) {
    OrderedJson json;
    json.m_kind = Kind::Array;
    json.m_items = std::move(items);
    return json;
}

// Turns any value into an object before appending, so a null built by the default constructor can
// be filled member by member.
OrderedJson& OrderedJson::add(const QString& key, OrderedJson value) {
    m_kind = Kind::Object;
    m_members.emplace_back(key, std::move(value));
    return *this;
}

QByteArray OrderedJson::compact() const {
    QByteArray out;
    write(out, false, 0);
    return out;
}

QByteArray OrderedJson::pretty() const {
    QByteArray out;
    write(out, true, 0);
    return out;
}

// With indentation, {"a":1} becomes "{\n  \"a\": 1\n}" at level 0.
void OrderedJson::write(QByteArray& out, bool indented, int level) const {
    switch (m_kind) {
    case Kind::Null:
        out += "null";
        return;
    case Kind::String:
        writeString(out, m_text);
        return;
    case Kind::Raw:
        out += m_text.toUtf8();
        return;
    case Kind::Object:
        out += '{';
        for (size_t i = 0; i < m_members.size(); ++i) {
            if (i > 0)
                out += ',';
            if (indented)
                newline(out, level + 1);
            writeString(out, m_members[i].first);
            out += indented ? ": " : ":";
            m_members[i].second.write(out, indented, level + 1);
        }
        // An empty object or array stays "{}" or "[]" even when pretty-printed.
        if (indented && !m_members.empty())
            newline(out, level);
        out += '}';
        return;
    case Kind::Array:
        out += '[';
        for (size_t i = 0; i < m_items.size(); ++i) {
            if (i > 0)
                out += ',';
            if (indented)
                newline(out, level + 1);
            m_items[i].write(out, indented, level + 1);
        }
        if (indented && !m_items.empty())
            newline(out, level);
        out += ']';
        return;
    }
}

} // namespace ferrovane::fakes
