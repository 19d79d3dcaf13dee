// Builds the read-only location database from the extracts in data/.
// Usage: build_maindb DATA_DIR OUTPUT_DB
// The database is written to OUTPUT_DB.tmp and renamed over OUTPUT_DB only when complete.
#include <sqlite3.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Prefixes of the per-country table pairs: <prefix>states and <prefix>cities.
constexpr std::array kCountries{"us", "uk", "can", "it"};

using Row = std::vector<std::string>;
using Error = std::optional<std::string>;

// One extract in memory. name is both the .tsv file stem and the SQL table name, and columns is
// both the exact header expected and the SQL column list. Once readTsv has accepted the file,
// every row in rows has exactly columns.size() fields.
struct Table final {
    std::string name;
    std::vector<std::string> columns;
    std::vector<Row> rows;
};

// Walks the bytes one sequence at a time: a lead byte fixes how many continuation bytes follow
// (one to three) and the payload bits they add. The decoded value is then rejected if it is
// overlong, above 0x10FFFF or a surrogate. For example, C3 A9 gives extra 1 and cp (0x03 << 6) |
// 0x29 = 0xE9, which is at least 0x80 and passes, while C0 80 decodes to 0 and fails as overlong.
bool isValidUtf8(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        size_t extra = 0;
        char32_t cp = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        // The last continuation byte sits at i + extra, so a sequence cut off by the end of the
        // string fails here before any byte past the end is read.
        if (i + extra >= s.size())
            return false;
        for (size_t k = 1; k <= extra; ++k) {
            const auto cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        // The smallest value each length may encode, indexed by extra; index 0 is never used
        // because single bytes leave the loop earlier.
        constexpr std::array<char32_t, 4> kMin{0, 0x80, 0x800, 0x10000};
        if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += extra + 1;
    }
    return true;
}

// True only for a non-empty string with no leading or trailing space and no run of two spaces;
// tabs and other whitespace are not looked at.
bool isTrimmed(std::string_view s) {
    return !s.empty() && s.front() != ' ' && s.back() != ' ' && s.find("  ") == s.npos;
}

bool hasAnyOf(std::string_view s, std::string_view chars) {
    return s.find_first_of(chars) != s.npos;
}

// Codes are written into entries such as "[US States: CA,NV]" and "Texas (TX)".
bool isCleanCode(std::string_view s) {
    // An empty code fails; otherwise only ASCII capitals and digits pass, so "CA" and "ON2" are
    // accepted while "ca" or "C-A" are not.
    if (s.empty())
        return false;
    for (char c : s)
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            return false;
    return true;
}

// A zip may hold an inner space (as in "K1A 0B1") but nothing that splits an entry.
bool isCleanZip(std::string_view s) {
    // Trimming rules out leading, trailing and doubled spaces, so "K1A 0B1" passes and "K1A  0B1"
    // does not; the loop then allows only ASCII letters, digits and the space.
    if (!isTrimmed(s))
        return false;
    for (char c : s)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
              c == ' '))
            return false;
    return true;
}

// Always returns at least one part: an empty input gives one empty string, and each separator ends
// a part, so "a,,b" split on ',' gives "a", "" and "b".
std::vector<std::string> splitOn(std::string_view s, char sep) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        const size_t end = s.find(sep, start);
        parts.emplace_back(s.substr(start, end == s.npos ? s.npos : end - start));
        if (end == s.npos)
            return parts;
        start = end + 1;
    }
}

Error readTsv(const fs::path& path, Table& table) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return "cannot open " + path.string();
    std::string line;
    size_t lineNo = 0;
    const auto where = [&] { return path.string() + ":" + std::to_string(lineNo) + ": "; };
    while (std::getline(in, line)) {
        ++lineNo;
        if (line.find('\r') != line.npos)
            return where() + "carriage return (the extracts use LF line ends)";
        if (!isValidUtf8(line))
            return where() + "not valid UTF-8";
        // Every tab splits, so an empty line yields one empty field, which fails the header match
        // or the field count.
        Row fields = splitOn(line, '\t');
        if (lineNo == 1) {
            if (fields != table.columns)
                return where() + "header does not name the columns of " + table.name;
            continue;
        }
        if (fields.size() != table.columns.size())
            return where() + "expected " + std::to_string(table.columns.size()) + " fields";
        table.rows.push_back(std::move(fields));
    }
    if (in.bad())
        return "read error on " + path.string();
    // A file with no lines at all is an error; a header alone gives an empty table and passes.
    if (lineNo == 0)
        return path.string() + ": empty file";
    return std::nullopt;
}

Error checkStates(const Table& states, std::set<std::string>& codes) {
    for (size_t i = 0; i < states.rows.size(); ++i) {
        const Row& r = states.rows[i];
        const std::string at = states.name + " row " + std::to_string(i + 1) + ": ";
        if (!isCleanCode(r[0]))
            return at + "state code '" + r[0] + "' is not letters and digits";
        // The picker shows "name (code)" and reads the code back after the first "(".
        if (!isTrimmed(r[1]) || hasAnyOf(r[1], "()[]"))
            return at + "state name '" + r[1] + "' is empty, untrimmed or has brackets";
        // insert reports false in .second when the code is already in the set, which is how a
        // duplicate is found.
        if (!codes.insert(r[0]).second)
            return at + "state code '" + r[0] + "' listed twice";
    }
    return std::nullopt;
}

// A city must name a known state, have a trimmed name without square brackets and follow the
// previous row in strictly ascending (statecod, citydesc) order. It carries either no zips or a
// comma-separated list of valid zips.
Error checkCities(const Table& cities, const std::set<std::string>& codes) {
    for (size_t i = 0; i < cities.rows.size(); ++i) {
        const Row& r = cities.rows[i];
        const std::string at = cities.name + " row " + std::to_string(i + 1) + ": ";
        if (!codes.contains(r[0]))
            return at + "state code '" + r[0] + "' is not in the states table";
        if (!isTrimmed(r[1]) || hasAnyOf(r[1], "[]"))
            return at + "city name '" + r[1] + "' is empty, untrimmed or has square brackets";
        if (i > 0) {
            const Row& p = cities.rows[i - 1];
            // The tuple compares the state code first and the city name second, and >= also
            // catches an equal pair, so a city listed twice in one state fails. For example,
            // ("CA","Fresno") after ("CA","Eureka") passes, but after ("CA","Fresno") it fails.
            if (std::tie(p[0], p[1]) >= std::tie(r[0], r[1]))
                return at + "rows must be sorted by state and city, one row per city";
        }
        // An empty zipcodes field is allowed and nothing further is checked.
        if (r[2].empty())
            continue;
        const auto zips = splitOn(r[2], ',');
        for (size_t k = 0; k < zips.size(); ++k) {
            if (!isCleanZip(zips[k]))
                return at + "bad zip code '" + zips[k] + "'";
            // Zips compare as strings, so "10001,10002" passes while "10002,10001" or a repeated
            // "10001" fails; a space after a comma leaves the zip untrimmed, and isCleanZip
            // rejects it.
            if (k > 0 && zips[k - 1] >= zips[k])
                return at + "zip codes must be ascending without duplicates";
        }
    }
    return std::nullopt;
}

// Owns one prepared statement: out() hands sqlite3_prepare_v2 the slot to fill, and the destructor
// finalizes it. Finalizing a null pointer is a no-op in SQLite, so a failed prepare needs no
// special case, and deleting copies means each statement is finalized once.
class Statement final {
public:
    Statement() = default;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement() { sqlite3_finalize(m_stmt); }

    sqlite3_stmt** out() { return &m_stmt; }
    sqlite3_stmt* get() const { return m_stmt; }

private:
    sqlite3_stmt* m_stmt = nullptr;
};

// Wraps one connection; open must succeed before exec or insertAll are used. Every method reports
// failure as Error text instead of throwing.
class Database final {
public:
    Database() = default;
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;
    ~Database() { close(); }

    Error open(const fs::path& path) {
        const int rc = sqlite3_open_v2(path.c_str(), &m_db,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        if (rc != SQLITE_OK)
            return "cannot create " + path.string() + ": " + sqlite3_errstr(rc);
        return std::nullopt;
    }

    // On failure the text starts with the SQL itself. SQLite's own message is preferred and freed
    // with sqlite3_free; the connection's last error is used when none was given.
    Error exec(const std::string& sql) {
        char* msg = nullptr;
        if (sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, &msg) == SQLITE_OK)
            return std::nullopt;
        std::string err = sql + ": " + (msg ? msg : sqlite3_errmsg(m_db));
        sqlite3_free(msg);
        return err;
    }

    // Builds one INSERT with a placeholder per column, such as "INSERT INTO uscities VALUES
    // (?,?,?)" for three columns, prepares it once and reuses it for every row. SQLITE_STATIC
    // works because each row's strings outlive the step that reads them, and reset readies the
    // statement for the next row to rebind every placeholder.
    Error insertAll(const Table& table) {
        std::string sql = "INSERT INTO " + table.name + " VALUES (";
        for (size_t i = 0; i < table.columns.size(); ++i)
            sql += i ? ",?" : "?";
        sql += ")";
        Statement stmt;
        if (sqlite3_prepare_v2(m_db, sql.c_str(), -1, stmt.out(), nullptr) != SQLITE_OK)
            return sql + ": " + sqlite3_errmsg(m_db);
        for (const Row& row : table.rows) {
            for (size_t i = 0; i < row.size(); ++i)
                sqlite3_bind_text(stmt.get(), static_cast<int>(i + 1), row[i].data(),
                                  static_cast<int>(row[i].size()), SQLITE_STATIC);
            if (sqlite3_step(stmt.get()) != SQLITE_DONE)
                return "insert into " + table.name + ": " + sqlite3_errmsg(m_db);
            sqlite3_reset(stmt.get());
        }
        return std::nullopt;
    }

    // The handle is cleared even when closing fails, so the destructor's later call returns at
    // once. The Statement in insertAll is finalized before close can be reached, so no statement
    // is left open on the connection.
    Error close() {
        if (!m_db)
            return std::nullopt;
        const int rc = sqlite3_close(m_db);
        m_db = nullptr;
        if (rc != SQLITE_OK)
            return std::string("close: ") + sqlite3_errstr(rc);
        return std::nullopt;
    }

private:
    sqlite3* m_db = nullptr;
};

// Every column is declared TEXT NOT NULL; usstates gives "CREATE TABLE usstates (statecod TEXT NOT
// NULL, statedesc TEXT NOT NULL)".
std::string createTableSql(const Table& table) {
    std::string sql = "CREATE TABLE " + table.name + " (";
    for (size_t i = 0; i < table.columns.size(); ++i)
        sql += (i ? ", " : "") + table.columns[i] + " TEXT NOT NULL";
    return sql + ")";
}

// For each country prefix, reads <prefix>states.tsv and <prefix>cities.tsv from dataDir and checks
// states before cities, because the cities check needs the state codes. The pair is then appended
// in that order. The first error stops the load.
Error loadTables(const fs::path& dataDir, std::vector<Table>& tables) {
    for (const std::string prefix : kCountries) {
        Table states{prefix + "states", {"statecod", "statedesc"}, {}};
        Table cities{prefix + "cities", {"statecod", "citydesc", "zipcodes"}, {}};
        for (Table* t : {&states, &cities})
            if (Error e = readTsv(dataDir / (t->name + ".tsv"), *t))
                return e;
        // A fresh set for each country, so a city may only name a state code of its own country.
        std::set<std::string> codes;
        if (Error e = checkStates(states, codes))
            return e;
        if (Error e = checkCities(cities, codes))
            return e;
        tables.push_back(std::move(states));
        tables.push_back(std::move(cities));
    }
    return std::nullopt;
}

// Writes all tables into a new file at path inside one transaction, then adds indexes, statistics
// and compaction. Any error returns at once and leaves the caller to delete the file.
Error writeDatabase(const fs::path& path, const std::vector<Table>& tables) {
    Database db;
    if (Error e = db.open(path))
        return e;
    // A failed build deletes the file, so no rollback journal is needed.
    for (const char* pragma : {"PRAGMA journal_mode=OFF", "PRAGMA synchronous=OFF"})
        if (Error e = db.exec(pragma))
            return e;
    // One transaction covers all tables and rows, so the inserts are not committed one by one.
    if (Error e = db.exec("BEGIN"))
        return e;
    for (const Table& t : tables) {
        if (Error e = db.exec(createTableSql(t)))
            return e;
        if (Error e = db.insertAll(t))
            return e;
    }
    // The unique (statecod, citydesc) index serves the state query, the ordered full scan and
    // the city query; being unique, the city query needs no sort on zipcodes either. States
    // tables get no index: the picker lists them in stored order.
    for (const Table& t : tables)
        if (t.name.ends_with("cities"))
            if (Error e = db.exec("CREATE UNIQUE INDEX " + t.name + "_statecod_citydesc ON " +
                                  t.name + " (statecod, citydesc)"))
                return e;
    // COMMIT must come first because VACUUM cannot run inside a transaction; ANALYZE stores the
    // statistics the query planner reads from the finished file.
    for (const char* sql : {"COMMIT", "ANALYZE", "VACUUM"})
        if (Error e = db.exec(sql))
            return e;
    // A failing close also fails the build, so the file is renamed only when the connection closed
    // without error.
    return db.close();
}

// Every error, including a missing file, is swallowed through the error_code overload.
void removeIfPresent(const fs::path& path) {
    std::error_code ec;
    fs::remove(path, ec);
}

} // namespace

// Exit status 2 means wrong usage, 1 any load, write or rename failure, and 0 success.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s DATA_DIR OUTPUT_DB\n", argv[0]);
        return 2;
    }
    const fs::path dataDir = argv[1];
    const fs::path output = argv[2];
    // For OUTPUT_DB "maindb.sqlite", the temporary file is "maindb.sqlite.tmp".
    fs::path temp = output;
    temp += ".tmp";

    std::vector<Table> tables;
    if (Error e = loadTables(dataDir, tables)) {
        std::fprintf(stderr, "build_maindb: %s\n", e->c_str());
        return 1;
    }

    std::error_code ec;
    if (output.has_parent_path())
        fs::create_directories(output.parent_path(), ec);
    // A leftover temporary file is removed so the build starts from an empty file instead of
    // opening an existing database.
    removeIfPresent(temp);
    Error e = writeDatabase(temp, tables);
    if (!e) {
        // On success, rename puts the finished file in place of any existing output.
        fs::rename(temp, output, ec);
        if (ec)
            e = "cannot rename " + temp.string() + " to " + output.string() + ": " + ec.message();
    }
    if (e) {
        removeIfPresent(temp);
        std::fprintf(stderr, "build_maindb: %s\n", e->c_str());
        return 1;
    }

    // Lists each table with its row count in load order, as " usstates=N uscities=M".
    std::ostringstream summary;
    for (const Table& t : tables)
        summary << ' ' << t.name << '=' << t.rows.size();
    std::printf("build_maindb: wrote %s:%s\n", output.c_str(), summary.str().c_str());
    return 0;
}
