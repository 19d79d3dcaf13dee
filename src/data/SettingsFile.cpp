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
// gives its value, which runs to that key's closing tag. The search for the next tag goes on
// after that closing tag, so a tag written inside a value (a password, a proxy line, a field
// list holding "<%%eRadius%%>...") is part of that value and never overrides the key it
// names. Tags are matched without regard to a-z case.
QHash<int, QString> taggedValues(const QString& whole) {
    QHash<int, QString> values;
    const QString open = QStringLiteral("<%%");
    const QString close = QStringLiteral("%%>");
    qsizetype pos = 0;
    for (;;) {
        const qsizetype at = whole.indexOf(open, pos);
        if (at < 0)
            break;
        pos = at + open.size();
        const qsizetype nameEnd = whole.indexOf(close, pos);
        if (nameEnd < 0)
            break;
        const QString name = whole.mid(pos, nameEnd - pos);
        int key = -1;
        for (int k = 0; k < KeyCount; ++k) {
            if (CompareTextAscii(name, QLatin1String(entries()[size_t(k)].key)) == 0) {
                key = k;
                break;
            }
        }
        if (key < 0)
            continue; // a closing tag standing alone, or no key of ours
        const qsizetype valueStart = nameEnd + close.size();
        const qsizetype valueEnd = IndexOfAsciiCaseless(
            whole, closingTag(QLatin1String(entries()[size_t(key)].key)), valueStart);
        if (valueEnd < 0) {
            values.insert(key, QString()); // unclosed: empty, and the search goes on after it
            pos = valueStart;
            continue;
        }
        if (!values.contains(key))
            values.insert(key, whole.mid(valueStart, valueEnd - valueStart));
        pos = valueEnd;
    }
    return values;
}

} // namespace

Status readSettingsFile(const QString& path, Settings& settings, const DataProtection& protection) {
    settings = Settings{};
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
                value = protection.unprotect(value).value_or(QString());
            settings.*(*lines) = SplitLines(value);
        } else {
            const auto text = std::get<QString Settings::*>(entry.member);
            if (entry.blankGives && TrimControls(value).isEmpty())
                value = QLatin1String(entry.blankGives);
            if (entry.password && DataProtection::isProtected(value))
                value = protection.unprotect(value).value_or(QString());
            settings.*text = value;
        }
    }
    return Status::success();
}

QString settingsFileText(const Settings& settings, DataProtection& protection) {
    QString text;
    for (const Entry& entry : entries()) {
        const QString key = QLatin1String(entry.key);
        QString value;
        if (const auto* flag = std::get_if<bool Settings::*>(&entry.member)) {
            value = settings.*(*flag) ? QStringLiteral("-1") : QStringLiteral("0");
        } else if (const auto* lines = std::get_if<QStringList Settings::*>(&entry.member)) {
            value = JoinLines(settings.*(*lines));
            if (!value.isEmpty()) {
                const std::optional<QString> stored = protection.protect(value);
                if (!stored)
                    throw AppError(protection.errorText());
                value = *stored;
            }
        } else {
            value = settings.*std::get<QString Settings::*>(entry.member);
            if (entry.password && !value.isEmpty()) {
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

void writeSettingsFile(const QString& path, const Settings& settings, DataProtection& protection) {
    const QByteArray bytes =
        EncodeText(settingsFileText(settings, protection), TextEncoding::SystemCodePage);
    // The file holds the proxy credentials: readable by the user only.
    const Status written =
        replacePrivateFileWith(path, [&](TextSink& sink) { sink.appendBytes(bytes); });
    if (!written.ok())
        throw AppError(written.errorText());
}

} // namespace ferrovane
