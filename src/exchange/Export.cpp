#include "exchange/Export.h"

#include "exchange/Csv.h"
#include "records/CategoryStore.h"
#include "records/RecordStore.h"
#include "storage/AtomicFile.h"
#include "storage/Crypto.h"

#include <QDateTime>
#include <QXmlStreamWriter>
#include <sodium.h>

namespace exchange {

namespace {

// A registration date as the time both formats keep: midnight UTC of that day.
QString timeOf(const QString &regDate) {
    const QDate date = QDate::fromString(regDate, Qt::ISODate);
    return date.isValid() ? date.toString(Qt::ISODate) + QLatin1String("T00:00:00Z") : QString();
}

// A random UUID as KeePass writes it: 16 bytes in Base64.
QString newUuid() {
    QByteArray bytes(16, '\0');
    randombytes_buf(bytes.data(), std::size_t(bytes.size()));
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
    const QString root = QString::fromLatin1(kRootGroup);
    for (const ExportRecord &r : records) {
        const QString created = timeOf(r.regDate);
        text += csv::line({root + QLatin1Char('/') + r.category, r.name, r.userId, r.password,
                           r.url, r.remarks, QString(), QStringLiteral("0"), created, created});
    }
    QByteArray bytes = text.toUtf8();
    text.fill(QChar(0));
    return bytes;
}

QByteArray keepassXml(const std::vector<ExportRecord> &records, const QStringList &categories) {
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
    const auto field = [&xml](const QString &key, const QString &value, bool protect = false) {
        xml.writeStartElement(QStringLiteral("String"));
        xml.writeTextElement(QStringLiteral("Key"), key);
        xml.writeStartElement(QStringLiteral("Value"));
        if (protect)
            xml.writeAttribute(QStringLiteral("ProtectInMemory"), QStringLiteral("True"));
        xml.writeCharacters(value);
        xml.writeEndElement();
        xml.writeEndElement();
    };
    for (const QString &group : groups) {
        xml.writeStartElement(QStringLiteral("Group"));
        xml.writeTextElement(QStringLiteral("UUID"), newUuid());
        xml.writeTextElement(QStringLiteral("Name"), group);
        for (const ExportRecord &r : records) {
            if (r.category != group)
                continue;
            xml.writeStartElement(QStringLiteral("Entry"));
            xml.writeTextElement(QStringLiteral("UUID"), newUuid());
            const QString created = timeOf(r.regDate);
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
    return bytes;
}

void writeExport(const QString &path, ExportFormat format, RecordStore &records,
                 CategoryStore &categories) {
    std::vector<ExportRecord> plain;
    const auto wipe = [&plain] {
        for (ExportRecord &r : plain)
            crypto::wipe(r.password);
    };
    try {
        for (const Record &r : records.all())
            plain.push_back({r.TypeName, r.AccountName, r.AccountID, records.password(r), r.RegDate,
                             r.URL, r.Remarks});
        QStringList names;
        for (const Category &category : categories.list())
            names << category.TypeName;
        QByteArray bytes =
            format == ExportFormat::KeePassXml ? keepassXml(plain, names) : keepassXcCsv(plain);
        wipe();
        try {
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
}

} // namespace exchange
