/*
 * Reads another password manager's export, checks its entries against the user's records and adds
 * those that pass. read decodes the bytes, picks XML, JSON or CSV from the first visible character
 * and, for CSV, the maker from the header columns. plan turns each Entry into either a
 * RecordInput, a refusal or an "already present" line. planImport runs read and plan against a
 * RecordStore and CategoryStore, and applyImport adds the planned categories and records in one
 * addAll call. The decoded text and the passwords are wiped as each step finishes with them.
 */
#include "exchange/Import.h"

#include "exchange/Csv.h"
#include "records/CategoryStore.h"
#include "storage/Crypto.h"
#include "users/Session.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>
#include <QSet>
#include <QStringDecoder>
#include <QUrl>
#include <QXmlStreamReader>
#include <memory>
#include <unicode/ucnv.h>

namespace exchange {

namespace {

QString tr(const char *text) {
    return QCoreApplication::translate("Import", text);
}

// Where an entry stands in the file, for the preview's list.
QString lineOf(int line) {
    // CSV entries are placed by the line their row starts on. JSON and XML entries are placed by
    // their position, counted from 1.
    return tr("第 %1 行").arg(line);
}
QString itemOf(int item) {
    return tr("第 %1 项").arg(item);
}

// The records of the editor keep these at most.
constexpr int kNameLimit = 50, kIdLimit = 50, kPasswordLimit = 50, kUrlLimit = 200,
              kRemarksLimit = 255, kCategoryLimit = 50;

// A nested group's path without the top group, which is the database itself: "Root/银行/招行"
// → "银行/招行"; an entry of the top group has none (the default category).
QString categoryOfPath(const QStringList &path) {
    // An empty KeePassXC Group column splits to a single empty name, so it also gives no category.
    return path.size() < 2 ? QString() : path.mid(1).join(QLatin1Char('/'));
}

QString dateOf(const QDateTime &time) {
    // An invalid time gives no date rather than one made up from it.
    return time.isValid() ? time.date().toString(Qt::ISODate) : QString();
}

// "2023-01-05T10:00:00Z" and the like, read as written: the day does not move with the zone.
// KeePass's newer files keep a time as Base64 of 8 bytes instead: seconds since 0001-01-01 UTC,
// little-endian.
QString dateOfIso(const QString &text) {
    const QString trimmed = text.trimmed();
    // Only the first ten characters are parsed, so "2023-01-05T23:30:00-08:00" keeps 2023-01-05
    // whatever its zone.
    const QDate date = QDate::fromString(trimmed.left(10), Qt::ISODate);
    if (date.isValid())
        return date.toString(Qt::ISODate);
    const QByteArray raw = QByteArray::fromBase64(trimmed.toLatin1());
    if (raw.size() != 8)
        return {};
    quint64 seconds = 0;
    // The bytes are read from last to first, so the first byte ends up lowest, which is
    // little-endian order.
    for (int i = 7; i >= 0; --i)
        seconds = (seconds << 8) | quint8(raw[i]);
    constexpr quint64 kSecondsPerDay = 86400;
    const QDate day = QDate(1, 1, 1).addDays(qint64(seconds / kSecondsPerDay));
    // Only whole days count. For example, 86,399 seconds is still day 0, 0001-01-01, and any day
    // that falls in year 1 is taken as no date.
    return day.isValid() && day.year() > 1 ? day.toString(Qt::ISODate) : QString();
}

QString gb18030ToText(const QByteArray &bytes) {
    UErrorCode error = U_ZERO_ERROR;
    std::unique_ptr<UConverter, void (*)(UConverter *)> converter(ucnv_open("gb18030", &error),
                                                                  ucnv_close);
    if (U_FAILURE(error))
        throw ImportError(tr("无法读取 GB18030 编码的文件。"));
    // No character takes more UTF-16 units than it has bytes, so bytes.size() units hold the text.
    // The one extra unit leaves room for the terminating NUL that ucnv_toUChars writes when it
    // fits.
    QString text(bytes.size() + 1, Qt::Uninitialized);
    error = U_ZERO_ERROR;
    const int32_t length =
        ucnv_toUChars(converter.get(), reinterpret_cast<UChar *>(text.data()), int32_t(text.size()),
                      bytes.constData(), int32_t(bytes.size()), &error);
    if (U_FAILURE(error))
        throw ImportError(tr("无法读取 GB18030 编码的文件。"));
    // `length` counts the units written, without the terminator.
    text.truncate(length);
    return text;
}

// The columns of a CSV file by their names in its first row.
class Header {
public:
    // Names are matched trimmed and in lower case, so " Password" and "password" are the same
    // column. Where two columns share a name, the later one wins, since insert replaces the
    // earlier entry.
    explicit Header(const QStringList &names) {
        for (qsizetype i = 0; i < names.size(); ++i)
            m_columns.insert(names[i].trimmed().toLower(), int(i));
    }
    bool has(std::initializer_list<const char *> names) const {
        for (const char *name : names)
            if (!m_columns.contains(QLatin1String(name)))
                return false;
        return true;
    }
    QString value(const csv::Row &row, const char *name) const {
        // A missing column, or a row shorter than the header, gives the empty text rather than an
        // error.
        const int column = m_columns.value(QLatin1String(name), -1);
        return column >= 0 && column < row.fields.size() ? row.fields[column] : QString();
    }

private:
    QHash<QString, int> m_columns;
};

std::vector<Entry> readCsv(const QString &text, Format &format) {
    const std::vector<csv::Row> rows = csv::parse(text);
    if (rows.empty())
        throw ImportError(tr("文件是空的。"));
    const Header header(rows.front().fields);
    // The column sets with a column of their own come first: Firefox's httprealm, Bitwarden's
    // login_ columns and KeePassXC's group and title. Chrome's name, url, username and password
    // are tried last.
    if (header.has({"url", "username", "password", "httprealm"}))
        format = Format::FirefoxCsv;
    else if (header.has({"type", "name", "login_username", "login_password"}))
        format = Format::BitwardenCsv;
    else if (header.has({"group", "title", "username", "password"}))
        format = Format::KeePassXcCsv;
    else if (header.has({"name", "url", "username", "password"}))
        format = Format::ChromeCsv;
    else
        throw ImportError(tr("无法识别的文件格式。"));
    std::vector<Entry> entries;
    // The first row is the header, so the data starts at row 1. A file holding only a header gives
    // no entries and no error.
    for (std::size_t r = 1; r < rows.size(); ++r) {
        const csv::Row &row = rows[r];
        Entry e;
        e.where = lineOf(row.line);
        switch (format) {
        case Format::FirefoxCsv: {
            e.url = header.value(row, "url");
            e.username = header.value(row, "username");
            e.password = header.value(row, "password");
            bool ok = false;
            // timeCreated is milliseconds since 1970 UTC: 1672531200000 gives 2023-01-01. It is
            // used only when the whole field reads as a number.
            const qint64 ms = header.value(row, "timecreated").toLongLong(&ok);
            if (ok)
                e.created = dateOf(QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC));
            break;
        }
        case Format::BitwardenCsv: {
            e.group = header.value(row, "folder");
            e.title = header.value(row, "name");
            e.notes = header.value(row, "notes");
            // Several addresses come in one field, separated by commas: the first is taken.
            e.url = header.value(row, "login_uri").section(QLatin1Char(','), 0, 0).trimmed();
            e.username = header.value(row, "login_username");
            e.password = header.value(row, "login_password");
            // An entry of another type stays in the list with its refusal set, so plan lists it
            // among the refused instead of dropping it silently.
            if (header.value(row, "type").trimmed().toLower() != QLatin1String("login"))
                e.refused = tr("不是帐号登录信息");
            break;
        }
        case Format::KeePassXcCsv:
            e.group = categoryOfPath(header.value(row, "group").split(QLatin1Char('/')));
            e.title = header.value(row, "title");
            e.username = header.value(row, "username");
            e.password = header.value(row, "password");
            e.url = header.value(row, "url");
            e.notes = header.value(row, "notes");
            e.created = dateOfIso(header.value(row, "created"));
            break;
        // Chrome is the only format left here; its notes column is named "note".
        default:
            e.title = header.value(row, "name");
            e.url = header.value(row, "url");
            e.username = header.value(row, "username");
            e.password = header.value(row, "password");
            e.notes = header.value(row, "note");
            break;
        }
        entries.push_back(std::move(e));
    }
    return entries;
}

std::vector<Entry> readBitwardenJson(const QByteArray &utf8) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(utf8, &error);
    // Anything other than a well-formed JSON object is refused.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        throw ImportError(tr("JSON 文件已损坏: %1").arg(error.errorString()));
    const QJsonObject root = document.object();
    if (root.value(QLatin1String("encrypted")).toBool())
        throw ImportError(
            tr("这是加密的 Bitwarden 导出文件,请在 Bitwarden 中导出为未加密的 JSON。"));
    if (!root.value(QLatin1String("items")).isArray())
        throw ImportError(tr("无法识别的文件格式。"));
    // An item with no folderId, or with an unknown one, looks up the empty group, which plan turns
    // into the default category.
    QHash<QString, QString> folders;
    for (const QJsonValue &folder : root.value(QLatin1String("folders")).toArray())
        folders.insert(folder.toObject().value(QLatin1String("id")).toString(),
                       folder.toObject().value(QLatin1String("name")).toString());
    std::vector<Entry> entries;
    int item = 0;
    for (const QJsonValue &value : root.value(QLatin1String("items")).toArray()) {
        const QJsonObject object = value.toObject();
        Entry e;
        e.where = itemOf(++item);
        e.group = folders.value(object.value(QLatin1String("folderId")).toString());
        e.title = object.value(QLatin1String("name")).toString();
        e.notes = object.value(QLatin1String("notes")).toString();
        const QJsonObject login = object.value(QLatin1String("login")).toObject();
        e.username = login.value(QLatin1String("username")).toString();
        e.password = login.value(QLatin1String("password")).toString();
        const QJsonArray uris = login.value(QLatin1String("uris")).toArray();
        // Only the first URI of a login is taken.
        if (!uris.isEmpty())
            e.url = uris.first().toObject().value(QLatin1String("uri")).toString();
        // Type 1 is a login; notes, cards and identities are no accounts.
        if (object.value(QLatin1String("type")).toInt() != 1)
            e.refused = tr("不是帐号登录信息");
        entries.push_back(std::move(e));
    }
    return entries;
}

// KeePass 2 XML as KeePassXC and KeePass write it: groups nested in the root group, each entry's
// fields in String elements. The history of an entry and the recycle bin are not read.
std::vector<Entry> readKeePassXml(const QString &text) {
    QXmlStreamReader xml(text);
    std::vector<Entry> entries;
    QString recycleBin;
    struct Group {
        QString name;
        bool recycled = false;
    };
    std::vector<Group> groups;
    int item = 0;
    // Gives the names of the open groups from the top: Root, 银行, 招行 for an entry two levels below
    // the root group.
    const auto path = [&groups] {
        QStringList names;
        for (const Group &g : groups)
            names << g.name;
        return names;
    };
    const auto readEntry = [&] {
        Entry e;
        e.where = itemOf(++item);
        e.group = categoryOfPath(path());
        // Reads the Entry's children until its end tag. A String's Key and Value may come in
        // either order, because the pair is applied only after both are read. Keys other than the
        // five listed, such as custom fields, are dropped.
        while (xml.readNextStartElement()) {
            if (xml.name() == QLatin1String("String")) {
                QString key, value;
                while (xml.readNextStartElement()) {
                    if (xml.name() == QLatin1String("Key"))
                        key = xml.readElementText();
                    else if (xml.name() == QLatin1String("Value"))
                        value = xml.readElementText();
                    else
                        xml.skipCurrentElement();
                }
                if (key == QLatin1String("Title"))
                    e.title = value;
                else if (key == QLatin1String("UserName"))
                    e.username = value;
                else if (key == QLatin1String("Password"))
                    e.password = value;
                else if (key == QLatin1String("URL"))
                    e.url = value;
                else if (key == QLatin1String("Notes"))
                    e.notes = value;
            } else if (xml.name() == QLatin1String("Times")) {
                while (xml.readNextStartElement()) {
                    if (xml.name() == QLatin1String("CreationTime"))
                        e.created = dateOfIso(xml.readElementText());
                    else
                        xml.skipCurrentElement();
                }
            } else {
                xml.skipCurrentElement(); // History among them
            }
        }
        return e;
    };
    std::function<void()> readGroup = [&] {
        groups.push_back({});
        while (xml.readNextStartElement()) {
            if (xml.name() == QLatin1String("Name")) {
                groups.back().name = xml.readElementText();
            } else if (xml.name() == QLatin1String("UUID")) {
                const QString uuid = xml.readElementText();
                // The recycle bin's UUID is known here only when Meta comes before Root in the
                // file.
                groups.back().recycled = !recycleBin.isEmpty() && uuid == recycleBin;
            } else if (xml.name() == QLatin1String("Entry")) {
                Entry e = readEntry();
                // An entry is dropped when any group on its path is the recycle bin, so entries in
                // the bin's subgroups are dropped too. readEntry has already counted it, so the
                // numbers in `where` stay positions in the file.
                const bool recycled = std::any_of(groups.begin(), groups.end(),
                                                  [](const Group &g) { return g.recycled; });
                if (!recycled)
                    entries.push_back(std::move(e));
            } else if (xml.name() == QLatin1String("Group")) {
                // `groups` holds the path of open groups. With 65 groups open, one more is
                // refused, which keeps the recursion of readGroup bounded.
                if (groups.size() > 64)
                    throw ImportError(tr("XML 文件的分组嵌套过深。"));
                readGroup();
            } else {
                xml.skipCurrentElement();
            }
        }
        // The group is popped after its end tag, so path() shows only the groups still open.
        groups.pop_back();
    };
    // The root element must be KeePassFile; any other document is refused here.
    if (!xml.readNextStartElement() || xml.name() != QLatin1String("KeePassFile"))
        throw ImportError(tr("无法识别的文件格式。"));
    while (xml.readNextStartElement()) {
        if (xml.name() == QLatin1String("Meta")) {
            while (xml.readNextStartElement()) {
                if (xml.name() == QLatin1String("RecycleBinUUID"))
                    recycleBin = xml.readElementText();
                else
                    xml.skipCurrentElement();
            }
        } else if (xml.name() == QLatin1String("Root")) {
            while (xml.readNextStartElement()) {
                if (xml.name() == QLatin1String("Group"))
                    readGroup();
                else
                    xml.skipCurrentElement();
            }
        } else {
            xml.skipCurrentElement();
        }
    }
    // A reader error, such as a premature end, makes readNextStartElement return false so every
    // loop ends. The error is reported here, and a damaged file gives no entries at all.
    if (xml.hasError())
        throw ImportError(tr("XML 文件已损坏: %1").arg(xml.errorString()));
    return entries;
}

QString hostOf(const QString &url) {
    // fromUserInput takes "example.com/login" as http and so still yields a host. Text it cannot
    // read gives an empty host.
    return QUrl::fromUserInput(url.trimmed()).host();
}

} // namespace

QString formatName(Format format) {
    switch (format) {
    case Format::ChromeCsv:
        return tr("Chrome / Edge 浏览器 CSV");
    case Format::FirefoxCsv:
        return tr("Firefox 浏览器 CSV");
    case Format::KeePassXcCsv:
        return tr("KeePassXC CSV");
    case Format::KeePassXml:
        return tr("KeePass 2 XML");
    case Format::BitwardenCsv:
        return tr("Bitwarden CSV");
    case Format::BitwardenJson:
        return tr("Bitwarden JSON");
    }
    return {};
}

QString defaultCategory() {
    return QStringLiteral("网站帐号");
}

QString decodeText(const QByteArray &bytes) {
    // The UTF-8 byte-order mark is stripped, and a UTF-16 mark picks the byte order and is
    // stripped too.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(QByteArrayView(bytes).sliced(3));
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        QStringDecoder decoder(bytes.startsWith("\xFF\xFE") ? QStringDecoder::Utf16LE
                                                            : QStringDecoder::Utf16BE);
        return decoder.decode(QByteArrayView(bytes).sliced(2));
    }
    // The stateless decoder reports an invalid sequence through hasError. A file with any byte
    // that is not valid UTF-8 is read whole as GB18030 instead; pure ASCII is valid UTF-8 and
    // stays there.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return gb18030ToText(bytes);
}

std::vector<Entry> read(const QByteArray &bytes, Format &format) {
    QString text = decodeText(bytes);
    // Wipes the decoded text whether read returns or throws, once the entries are built.
    const auto wipe = qScopeGuard([&text] { crypto::wipe(text); });
    // Only the first 4096 characters, trimmed, are looked at. A leading '<' means XML, '{' means
    // JSON, and anything else is CSV, whose header then decides the maker.
    const QStringView start = QStringView(text).left(4096).trimmed();
    if (start.startsWith(QLatin1Char('<'))) {
        format = Format::KeePassXml;
        return readKeePassXml(text);
    }
    if (start.startsWith(QLatin1Char('{'))) {
        format = Format::BitwardenJson;
        // The JSON parser takes UTF-8, so the text is encoded again; that copy is wiped the same
        // way.
        QByteArray utf8 = text.toUtf8();
        const auto wipeUtf8 = qScopeGuard([&utf8] { crypto::wipe(utf8); });
        return readBitwardenJson(utf8);
    }
    return readCsv(text, format);
}

ImportPlan plan(const std::vector<Entry> &entries, Format format, const KeyTaken &taken,
                const CategoryExists &exists) {
    ImportPlan result;
    result.format = format;
    // Browser exports have no groups, so all of their entries go to the default category.
    const bool browser = format == Format::ChromeCsv || format == Format::FirefoxCsv;
    QSet<QByteArray> seen;
    for (const Entry &e : entries) {
        RecordInput r;
        r.TypeName = browser || e.group.trimmed().isEmpty() ? defaultCategory() : e.group.trimmed();
        r.AccountName = e.title.trimmed();
        if (r.AccountName.isEmpty())
            r.AccountName = hostOf(e.url);
        r.AccountID = e.username;
        r.Password = e.password;
        r.RegDate = e.created;
        r.URL = e.url.trimmed();
        // Line breaks as the editor keeps them: CRLF of a Windows tool counts one character.
        r.Remarks = e.notes;
        r.Remarks.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        const auto refuse = [&](const QString &reason) {
            result.refused.push_back({e.where, r.AccountName, reason});
        };
        // The checks run in this order and the first that fails decides: a refusal from the
        // reader, no name, an empty user or password, a value over its limit, and finally an
        // existing key.
        if (!e.refused.isEmpty()) {
            refuse(e.refused);
            continue;
        }
        if (r.AccountName.isEmpty()) {
            refuse(tr("没有帐号名称,也没有网址"));
            continue;
        }
        if (r.AccountID.isEmpty() || r.Password.isEmpty()) {
            refuse(tr("用户名或密码为空"));
            continue;
        }
        struct Limit {
            const QString &value;
            int most;
            const char *what;
        };
        const Limit limits[] = {
            {r.TypeName, kCategoryLimit, QT_TRANSLATE_NOOP("Import", "帐号分类")},
            {r.AccountName, kNameLimit, QT_TRANSLATE_NOOP("Import", "帐号名称")},
            {r.AccountID, kIdLimit, QT_TRANSLATE_NOOP("Import", "用户名")},
            {r.Password, kPasswordLimit, QT_TRANSLATE_NOOP("Import", "密码")},
            {r.URL, kUrlLimit, QT_TRANSLATE_NOOP("Import", "网址")},
            {r.Remarks, kRemarksLimit, QT_TRANSLATE_NOOP("Import", "备注")}};
        QStringList over;
        // Lengths count UTF-16 units: a 256-character note is refused as "备注超过 255 个字符". Several
        // fields over their limits are named together in one reason.
        for (const Limit &limit : limits)
            if (limit.value.size() > limit.most)
                over << tr("%1超过 %2 个字符").arg(tr(limit.what)).arg(limit.most);
        if (!over.isEmpty()) {
            refuse(over.join(tr(",")));
            continue;
        }
        // `seen` catches repeats within the file, and `taken` catches keys the user already has.
        // Of two entries with one key, the first goes in and the later is listed as present.
        const QByteArray key = Session::recordKeyText(r.TypeName, r.AccountName, r.AccountID);
        if (seen.contains(key) || taken(r.TypeName, r.AccountName, r.AccountID)) {
            result.present.push_back({e.where, r.AccountName, tr("已存在")});
            continue;
        }
        seen.insert(key);
        // newCategories lists each category the store lacks once, in order of first use.
        if (!exists(r.TypeName) && !result.newCategories.contains(r.TypeName))
            result.newCategories << r.TypeName;
        // The Limit references point into r's fields and are done with by here, so r can be moved.
        result.records.push_back(std::move(r));
    }
    return result;
}

ImportPlan::~ImportPlan() {
    // The planned passwords are wiped when the plan itself goes away.
    for (RecordInput &r : records)
        crypto::wipe(r.Password);
}

ImportPlan planImport(const QByteArray &bytes, RecordStore &records, CategoryStore &categories) {
    Format format = Format::ChromeCsv;
    // read overwrites the ChromeCsv start value for every file it accepts, and throws for any file
    // it does not.
    std::vector<Entry> entries = read(bytes, format);
    // The user's record keys at once: a large file is not compared with every record by turns.
    QSet<QByteArray> taken;
    for (const ListEntry &e : records.list())
        taken.insert(Session::recordKeyText(e.TypeName, e.AccountName, e.AccountID));
    ImportPlan result = plan(
        entries, format,
        [&taken](const QString &type, const QString &name, const QString &id) {
            return taken.contains(Session::recordKeyText(type, name, id));
        },
        [&categories](const QString &type) { return categories.exists(type); });
    // plan has already copied the passwords into its records, so the entries' copies are wiped
    // here.
    for (Entry &e : entries)
        crypto::wipe(e.password);
    return result;
}

void applyImport(const ImportPlan &plan, RecordStore &records,
                 const std::function<void(int, int)> &progress) {
    std::vector<Category> made;
    // The new categories are built before any record is added, and handed to addAll in the same
    // call as the records and the progress callback.
    for (const QString &name : plan.newCategories)
        made.push_back({name, 11});
    records.addAll(made, plan.records, progress);
}

} // namespace exchange
