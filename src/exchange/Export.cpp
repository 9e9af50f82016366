/*
 * Turns a user's records into KeePassXC CSV or KeePass 2 XML and writes the result to a file.
 * writeExport reads each record from the store and decrypts its password. It leaves out any record
 * with a value that does not open, and hands the rest as ExportRecords to keepassXcCsv or
 * keepassXml. Both writers put every category under the group kRootGroup. The decrypted passwords
 * and the built bytes are wiped once they are no longer needed, on failure as well as on success.
 */
#include "exchange/Export.h"

#include "core/DateText.h"
#include "exchange/Csv.h"
#include "records/CategoryStore.h"
#include "records/RecordStore.h"
#include "records/UserData.h"
#include "storage/AtomicFile.h"
#include "storage/Crypto.h"

#include <QDateTime>
#include <QXmlStreamWriter>
#include <sodium.h>

namespace exchange {

namespace {

// A registration date as the time both formats keep: midnight UTC of that day. Dates of the
// older form may be stored as typed (2011-3-5).
QString timeOf(const QString &regDate) {
    // A date parseUserDate can read, such as 2011-03-05, becomes 2011-03-05T00:00:00Z. One it
    // cannot read gives the empty text, and keepassXml then writes no Times element for it.
    const std::optional<QDate> date = parseUserDate(regDate);
    return date && date->isValid() ? date->toString(Qt::ISODate) + QLatin1String("T00:00:00Z")
                                   : QString();
}

// XML 1.0 has no place for the other control characters: they are left out, as KeePassXC's
// own writer leaves them out.
QString xmlText(const QString &text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A surrogate pair is kept whole. A lone surrogate, U+FFFE, U+FFFF and any control
        // character other than tab, LF and CR are dropped: "a\x01b" gives "ab".
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            out += c;
            out += text.at(++i);
        } else if (!c.isSurrogate() &&
                   (c.unicode() >= 0x20 || c == QLatin1Char('\t') || c == QLatin1Char('\n') ||
                    c == QLatin1Char('\r')) &&
                   c.unicode() != 0xFFFE && c.unicode() != 0xFFFF) {
            out += c;
        }
    }
    return out;
}

// A random UUID as KeePass writes it: 16 bytes in Base64.
QString newUuid() {
    QByteArray bytes(16, '\0');
    randombytes_buf(bytes.data(), std::size_t(bytes.size()));
    // Sets the version nibble to 4 and the top two bits of byte 8 to 10, as RFC 4122 has them for
    // a random UUID. The 16 bytes give 24 Base64 characters, padding included.
    bytes[6] = char((bytes[6] & 0x0F) | 0x40); // version 4
    bytes[8] = char((bytes[8] & 0x3F) | 0x80);
    return QString::fromLatin1(bytes.toBase64());
}

} // namespace

QByteArray keepassXcCsv(const std::vector<ExportRecord> &records) {
    QString text =
        csv::line({QStringLiteral("Group"), QStringLiteral("Title"), QStringLiteral("Username"),
                   QStringLiteral("Password"), QStringLiteral("URL"), QStringLiteral("Notes"),
                   QStringLiteral("TOTP"), QStringLiteral("Icon"), QStringLiteral("Last Modified"),
                   QStringLiteral("Created")});
    // The Group column is "Ombrivo/<category>". The importer's categoryOfPath drops that first
    // part again, so a category read back from this file is the one written, a "/" inside it
    // included.
    const QString root = QString::fromLatin1(kRootGroup);
    for (const ExportRecord &r : records) {
        // The Last Modified and Created columns both get the registration time. TOTP stays empty
        // and Icon is 0.
        const QString created = timeOf(r.regDate);
        text += csv::line({root + QLatin1Char('/') + r.category, r.name, r.userId, r.password,
                           r.url, r.remarks, QString(), QStringLiteral("0"), created, created});
    }
    QByteArray bytes = text.toUtf8();
    // Only the UTF-8 copy leaves this function. The QString is overwritten with zeros so the
    // passwords it held do not stay in its buffer.
    text.fill(QChar(0));
    return bytes;
}

QByteArray keepassXml(const std::vector<ExportRecord> &records, const QStringList &categories) {
    // Groups follow `categories` first, then each category a record names that is missing from the
    // list, in order of first use. A category with no record still gets an empty group.
    QStringList groups = categories;
    for (const ExportRecord &r : records)
        if (!groups.contains(r.category))
            groups << r.category;
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("KeePassFile"));
    xml.writeStartElement(QStringLiteral("Meta"));
    xml.writeTextElement(QStringLiteral("Generator"), QStringLiteral("Ombrivo"));
    xml.writeTextElement(QStringLiteral("DatabaseName"), QString::fromLatin1(kRootGroup));
    xml.writeEndElement();
    xml.writeStartElement(QStringLiteral("Root"));
    xml.writeStartElement(QStringLiteral("Group"));
    xml.writeTextElement(QStringLiteral("UUID"), newUuid());
    xml.writeTextElement(QStringLiteral("Name"), QString::fromLatin1(kRootGroup));
    // Writes one String element of an entry. The value passes through xmlText first, because a
    // control character would make the document invalid XML, and that filtered copy is wiped after
    // it is written. `protect` marks the password with ProtectInMemory; its value is still plain
    // text.
    const auto field = [&xml](const QString &key, const QString &value, bool protect = false) {
        xml.writeStartElement(QStringLiteral("String"));
        xml.writeTextElement(QStringLiteral("Key"), key);
        xml.writeStartElement(QStringLiteral("Value"));
        if (protect)
            xml.writeAttribute(QStringLiteral("ProtectInMemory"), QStringLiteral("True"));
        QString text = xmlText(value);
        xml.writeCharacters(text);
        crypto::wipe(text);
        xml.writeEndElement();
        xml.writeEndElement();
    };
    // Each group scans every record for its own, so the entries under a group keep the store's
    // order.
    for (const QString &group : groups) {
        xml.writeStartElement(QStringLiteral("Group"));
        xml.writeTextElement(QStringLiteral("UUID"), newUuid());
        xml.writeTextElement(QStringLiteral("Name"), xmlText(group));
        for (const ExportRecord &r : records) {
            if (r.category != group)
                continue;
            xml.writeStartElement(QStringLiteral("Entry"));
            xml.writeTextElement(QStringLiteral("UUID"), newUuid());
            const QString created = timeOf(r.regDate);
            // An unreadable date gives no Times element at all, rather than an empty CreationTime.
            if (!created.isEmpty()) {
                xml.writeStartElement(QStringLiteral("Times"));
                xml.writeTextElement(QStringLiteral("CreationTime"), created);
                xml.writeEndElement();
            }
            field(QStringLiteral("Title"), r.name);
            field(QStringLiteral("UserName"), r.userId);
            field(QStringLiteral("Password"), r.password, true);
            field(QStringLiteral("URL"), r.url);
            field(QStringLiteral("Notes"), r.remarks);
            xml.writeEndElement();
        }
        xml.writeEndElement();
    }
    xml.writeEndElement(); // the root group
    xml.writeEndElement(); // Root
    xml.writeEndElement(); // KeePassFile
    xml.writeEndDocument();
    // On a writer error, the half-written bytes are wiped before the exception leaves.
    if (xml.hasError()) {
        crypto::wipe(bytes);
        throw std::runtime_error("the XML export could not be written");
    }
    return bytes;
}

ExportCount writeExport(const QString &path, ExportFormat format, RecordStore &records,
                        CategoryStore &categories) {
    ExportCount count;
    std::vector<ExportRecord> plain;
    // Runs on both paths: right after the bytes are built, and again if anything throws. Either
    // way, no decrypted password stays in `plain`.
    const auto wipe = [&plain] {
        for (ExportRecord &r : plain)
            crypto::wipe(r.password);
    };
    try {
        const QString unreadable = userdata::unreadable();
        for (const Record &r : records.all()) {
            // A record of which a value does not open would go out as the placeholder text,
            // and come back in as if it were its value.
            QString password;
            bool opens = true;
            try {
                // A password whose decryption throws counts as not opening, the same as a field
                // equal to the userdata::unreadable placeholder.
                password = records.password(r);
            } catch (const std::exception &) {
                opens = false;
            }
            for (const QString *value :
                 {&r.TypeName, &r.AccountName, &r.AccountID, &r.RegDate, &r.URL, &r.Remarks})
                opens &= *value != unreadable;
            if (!opens) {
                crypto::wipe(password);
                ++count.unreadable;
                continue;
            }
            plain.push_back(
                {r.TypeName, r.AccountName, r.AccountID, password, r.RegDate, r.URL, r.Remarks});
            crypto::wipe(password);
        }
        // Every record either goes into `plain` and counts as written, or counts as unreadable.
        count.written = int(plain.size());
        QStringList names;
        for (const Category &category : categories.list())
            names << category.TypeName;
        QByteArray bytes =
            format == ExportFormat::KeePassXml ? keepassXml(plain, names) : keepassXcCsv(plain);
        // The plain passwords are wiped before the file is touched, so a failing write leaves only
        // `bytes` to wipe.
        wipe();
        try {
            // A temporary file a crash left beside it holds an earlier export's passwords.
            atomicfile::removeLeftovers(path);
            atomicfile::write(path, bytes);
        } catch (...) {
            crypto::wipe(bytes);
            throw;
        }
        crypto::wipe(bytes);
    } catch (...) {
        wipe();
        throw;
    }
    return count;
}

} // namespace exchange
