#include "data/SettingsFile.h"

#include "common/AppError.h"
#include "common/Utilities.h"
#include "data/SafeFile.h"
#include "data/TextSink.h"
#include "platform/DataProtection.h"

#include <QFile>
#include <QHash>

#include <array>
#include <variant>

namespace ferrovane {

namespace {

struct Entry {
    const char* key;
    std::variant<bool Settings::*, QString Settings::*, QStringList Settings::*> member;
    bool password = false;
    bool presenceTest = true;
    const char* blankGives = nullptr; // for the keys read without the presence test
};

// In the order the file is written.
enum Key {
    rUseProxy,
    rNoProxy,
    rAuthentification,
    eHost,
    ePort,
    eUserName,
    ePassword,
    eExportFields,
    eRandom,
    rRandomProxy,
    eRandomProxies,
    cValidateZip,
    cValidateCity,
    cValidateState,
    cExtractEmails,
    zepUsername,
    zepPassword,
    eDelimiter,
    cSubmitResults,
    eImportScript,
    eRadius,
    KeyCount
};

const std::array<Entry, KeyCount>& entries() {
    static const std::array<Entry, KeyCount> table = {{
        {"rUseProxy", &Settings::UseProxy},
        {"rNoProxy", &Settings::NoProxy},
        {"rAuthentification", &Settings::ProxyAuthentication},
        {"eHost", &Settings::ProxyHost},
        {"ePort", &Settings::ProxyPort},
        {"eUserName", &Settings::ProxyUserName},
        {"ePassword", &Settings::ProxyPassword, true},
        {"eExportFields", &Settings::ExportFields},
        {"eRandom", &Settings::RandomDelay},
        {"rRandomProxy", &Settings::UseRandomProxy},
        {"eRandomProxies", &Settings::RandomProxyList},
        {"cValidateZip", &Settings::ValidateZip},
        {"cValidateCity", &Settings::ValidateCity},
        {"cValidateState", &Settings::ValidateState},
        {"cExtractEmails", &Settings::ExtractEmailsEnabled},
        {"zepUsername", &Settings::zepUsername},
        {"zepPassword", &Settings::zepPassword, true},
        {"eDelimiter", &Settings::Delimiter, false, false, ","},
        {"cSubmitResults", &Settings::SubmitResultsEnabled},
        {"eImportScript", &Settings::ImportScriptURL, false, false, ""},
        {"eRadius", &Settings::SearchRadius, false, false, "10000"},
    }};
    return table;
}

constexpr std::array<Key, KeyCount> loadOrder = {
    rNoProxy,       rUseProxy,      rAuthentification, eHost,         ePort,       eUserName,
    ePassword,      rRandomProxy,   eRandomProxies,    eExportFields, eRandom,     cValidateZip,
    cValidateCity,  cValidateState, cExtractEmails,    zepUsername,   zepPassword, eDelimiter,
    cSubmitResults, eImportScript,  eRadius,
};

QString openingTag(const QString& key) {
    return QStringLiteral("<%%") + key + QStringLiteral("%%>");
}

QString closingTag(const QString& key) {
    return QStringLiteral("<%%/") + key + QStringLiteral("%%>");
}

// A whole number in plain decimal (zero is false) or True/False in any letter case.
std::optional<bool> parseBoolean(const QString& value) {
    if (CompareTextAscii(value, QStringLiteral("TRUE")) == 0)
        return true;
    if (CompareTextAscii(value, QStringLiteral("FALSE")) == 0)
        return false;
    qsizetype i = 0;
    if (i < value.size() && (value.at(i) == QLatin1Char('-') || value.at(i) == QLatin1Char('+')))
        ++i;
    if (i == value.size())
        return std::nullopt;
    bool zero = true;
    for (; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        if (c != QLatin1Char('0'))
            zero = false;
    }
    return !zero;
}

// The value of every setting's tag, read from the start of the text: the first tag of a key
// gives its value, which runs to that key's closing tag (an unclosed first tag gives an empty
// value, and a later tag of that key changes nothing). The search for the next tag goes on
// after that closing tag, so a tag written inside a value (a password, a proxy line, a field
// list holding "<%%eRadius%%>...") is part of that value and never overrides the key it
// names. Tags are matched without regard to a-z case.
//
// The scan only moves forward, so each search remembers where it found its text: it is
// searched for again only once the scan has passed that place, and no stretch of the text is
// searched twice for the same thing. A hostile file of many open tags reads in linear time.
QHash<int, QString> taggedValues(const QString& whole) {
    QHash<int, QString> values;
    const QString open = QStringLiteral("<%%");
    const QString close = QStringLiteral("%%>");
    struct Found {
        qsizetype at = -2; // -2: not searched for yet; -1: none from where it was last searched
    };
    const auto next = [](Found& found, qsizetype from, const auto& search) {
        if (found.at == -2 || (found.at >= 0 && found.at < from))
            found.at = search(from);
        return found.at;
    };
    std::array<QString, KeyCount> names;
    for (int k = 0; k < KeyCount; ++k)
        names[size_t(k)] = QLatin1String(entries()[size_t(k)].key);
    Found nameEnds;
    std::array<Found, KeyCount> closings;
    qsizetype pos = 0;
    for (;;) {
        const qsizetype at = whole.indexOf(open, pos);
        if (at < 0)
            break;
        pos = at + open.size();
        const qsizetype nameEnd =
            next(nameEnds, pos, [&](qsizetype from) { return whole.indexOf(close, from); });
        if (nameEnd < 0)
            break;
        const QStringView name = QStringView(whole).sliced(pos, nameEnd - pos);
        int key = -1;
        for (int k = 0; k < KeyCount; ++k) {
            const QString& candidate = names[size_t(k)];
            if (name.size() == candidate.size() && CompareTextAscii(name, candidate) == 0) {
                key = k;
                break;
            }
        }
        if (key < 0)
            continue; // a closing tag standing alone, or no key of ours
        const qsizetype valueStart = nameEnd + close.size();
        const QString closing = closingTag(names[size_t(key)]);
        const qsizetype valueEnd = next(closings[size_t(key)], valueStart, [&](qsizetype from) {
            return IndexOfAsciiCaseless(whole, closing, from);
        });
        if (!values.contains(key))
            values.insert(key,
                          valueEnd < 0 ? QString() : whole.mid(valueStart, valueEnd - valueStart));
        // Unclosed: the search goes on after the tag.
        pos = valueEnd < 0 ? valueStart : valueEnd;
    }
    return values;
}

} // namespace

Status readSettingsFile(const QString& path, Settings& settings, const DataProtection& protection,
                        StoredSecrets* unreadable) {
    settings = Settings{};
    if (unreadable)
        unreadable->clear();
    // A protected value that cannot be opened here reads as empty; its stored form is kept.
    const auto openProtected = [&](const QString& key, const QString& stored) {
        std::optional<QString> clear = protection.unprotect(stored);
        if (!clear && unreadable)
            unreadable->insert(key, stored);
        return clear.value_or(QString());
    };
    if (!QFile::exists(path))
        return Status::success();
    QString error;
    const std::optional<TextFileLines> file = ReadTextFile(path, &error);
    if (!file)
        return Status::failure(error);
    const QString whole = JoinLines(file->lines);
    const QHash<int, QString> tagged = taggedValues(whole);

    for (const Key k : loadOrder) {
        const Entry& entry = entries()[k];
        const QString key = QLatin1String(entry.key);
        if (entry.presenceTest && !whole.contains(key, Qt::CaseSensitive))
            continue;
        QString value = tagged.value(k);

        if (const auto* flag = std::get_if<bool Settings::*>(&entry.member)) {
            const std::optional<bool> parsed = parseBoolean(value);
            if (!parsed)
                return Status::failure(
                    QStringLiteral("'%1' is not a valid boolean value").arg(value));
            settings.*(*flag) = *parsed;
        } else if (const auto* lines = std::get_if<QStringList Settings::*>(&entry.member)) {
            // The proxy list carries credentials and is kept protected; a clear list of an
            // older file still reads.
            if (DataProtection::isProtected(value))
                value = openProtected(key, value);
            settings.*(*lines) = SplitLines(value);
        } else {
            const auto text = std::get<QString Settings::*>(entry.member);
            if (entry.blankGives && TrimControls(value).isEmpty())
                value = QLatin1String(entry.blankGives);
            if (entry.password && DataProtection::isProtected(value))
                value = openProtected(key, value);
            settings.*text = value;
        }
    }
    return Status::success();
}

QString settingsFileText(const Settings& settings, DataProtection& protection,
                         const StoredSecrets& kept) {
    QString text;
    for (const Entry& entry : entries()) {
        const QString key = QLatin1String(entry.key);
        QString value;
        if (const auto* flag = std::get_if<bool Settings::*>(&entry.member)) {
            value = settings.*(*flag) ? QStringLiteral("-1") : QStringLiteral("0");
        } else if (const auto* lines = std::get_if<QStringList Settings::*>(&entry.member)) {
            value = JoinLines(settings.*(*lines));
            if (value.isEmpty()) {
                value = kept.value(key);
            } else {
                const std::optional<QString> stored = protection.protect(value);
                if (!stored)
                    throw AppError(protection.errorText());
                value = *stored;
            }
        } else {
            value = settings.*std::get<QString Settings::*>(entry.member);
            if (entry.password && value.isEmpty()) {
                value = kept.value(key);
            } else if (entry.password) {
                const std::optional<QString> stored = protection.protect(value);
                if (!stored)
                    throw AppError(protection.errorText());
                value = *stored;
            }
        }
        text += openingTag(key) + value + closingTag(key) + QLatin1String("\r\n");
    }
    return text;
}

void writeSettingsFile(const QString& path, const Settings& settings, DataProtection& protection,
                       StoredSecrets* kept) {
    if (kept) {
        // A setting given a value of its own replaces what was kept for it, for good.
        for (const Entry& entry : entries()) {
            const QString key = QLatin1String(entry.key);
            if (!kept->contains(key))
                continue;
            if (const auto* lines = std::get_if<QStringList Settings::*>(&entry.member)) {
                if (!(settings.*(*lines)).isEmpty())
                    kept->remove(key);
            } else if (const auto* text = std::get_if<QString Settings::*>(&entry.member)) {
                if (!(settings.*(*text)).isEmpty())
                    kept->remove(key);
            }
        }
    }
    const QByteArray bytes =
        EncodeText(settingsFileText(settings, protection, kept ? *kept : StoredSecrets{}),
                   TextEncoding::SystemCodePage);
    // The file holds the proxy credentials: readable by the user only.
    const Status written =
        replacePrivateFileWith(path, [&](TextSink& sink) { sink.appendBytes(bytes); });
    if (!written.ok())
        throw AppError(written.errorText());
}

QString protectedSettingName(const QString& key) {
    if (key == QLatin1String("ePassword"))
        return QStringLiteral("the proxy password");
    if (key == QLatin1String("zepPassword"))
        return QStringLiteral("the ZEP account password");
    if (key == QLatin1String("eRandomProxies"))
        return QStringLiteral("the random proxy list");
    return key;
}

} // namespace ferrovane
