#pragma once

#include <QByteArray>
#include <QString>

#include <utility>
#include <vector>

namespace ferrovane::fakes {

// A JSON value whose object members keep the order they were given in, so a stand-in's reply
// comes out with its keys in the order the real service writes them (a QJsonObject sorts them).
//
//   OrderedJson::object({{"Latitude", OrderedJson::number("41.88425")}, {"Label", "Chicago"}})
//       .pretty();
class OrderedJson final {
public:
    OrderedJson() = default; // null
    OrderedJson(const QString& text);
    OrderedJson(const char* text);
    OrderedJson(int value);
    OrderedJson(bool value);

    // A number written exactly as given ("41.88425", "0.0").
    static OrderedJson number(const QString& text);
    static OrderedJson object(std::vector<std::pair<QString, OrderedJson>> members);
    static OrderedJson array(std::vector<OrderedJson> items = {});

    // Adds a member to an object.
    OrderedJson& add(const QString& key, OrderedJson value);

    // Without any blank or line break.
    QByteArray compact() const;
    // Two blanks per level, "key": value, one member or item per line.
    QByteArray pretty() const;

private:
    enum class Kind { Null, String, Raw, Object, Array };
    void write(QByteArray& out, bool indented, int level) const;

    Kind m_kind = Kind::Null;
    QString m_text;
    std::vector<std::pair<QString, OrderedJson>> m_members;
    std::vector<OrderedJson> m_items;
};

} // namespace ferrovane::fakes
