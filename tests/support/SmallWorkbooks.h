/*
 * Builds spreadsheet packages byte by byte for tests. Zip lays out a ZIP archive from named parts,
 * using Crc32 for each part's checksum and qCompress for the deflate data. Xlsx and Ods wrap
 * caller-given row XML in the fixed set of parts each format needs, and XlsxOfTexts generates that
 * row XML from plain texts. WriteBytes puts the result on disk. Nothing is kept between calls
 * except the CRC table.
 */
#pragma once

// Writes .xlsx and .ods packages from sheet XML given as text, so that a test (or a benchmark)
// can build exactly the workbook it needs. Header-only and free of Qt Test, for bench/ as well.

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QPair>
#include <QString>
#include <QtEndian>

namespace smallworkbooks {

// Computes the reflected CRC-32 that ZIP records: each byte is folded into the register through a
// 256-entry table, starting from all ones and inverting at the end.
inline quint32 Crc32(const QByteArray& bytes)
{
    static quint32 table[256] = {};
    // table[0] stays 0 even once filled, so table[1] is what tells whether the table is built; it
    // is built on the first call.
    if (!table[1]) {
        for (quint32 i = 0; i < 256; ++i) {
            quint32 c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            table[i] = c;
        }
    }
    quint32 crc = 0xFFFFFFFFu;
    for (char b : bytes)
        crc = table[(crc ^ quint8(b)) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

// A zip archive of the given parts, in order; parts are deflated except "mimetype", which the
// OpenDocument format wants stored.
inline QByteArray Zip(const QList<QPair<QString, QByteArray>>& parts)
{
    QByteArray out, directory;
    auto u16 = [](QByteArray& to, quint16 v) {
        char b[2];
        qToLittleEndian(v, b);
        to.append(b, 2);
    };
    auto u32 = [](QByteArray& to, quint32 v) {
        char b[4];
        qToLittleEndian(v, b);
        to.append(b, 4);
    };
    for (const auto& part : parts) {
        const QByteArray name = part.first.toUtf8();
        const bool store = part.first == QLatin1String("mimetype");
        // qCompress gives a 4-byte length, then a zlib stream: 2 header bytes, the raw deflate
        // data, 4 bytes of checksum.
        const QByteArray z = qCompress(part.second, 6);
        // Example: a 30-byte qCompress result gives the 20 bytes from offset 6. This drops the
        // 4-byte length and the 2-byte zlib header in front and the 4-byte checksum behind.
        const QByteArray data = store ? part.second : z.mid(6, z.size() - 10);
        // The checksum and the second size are taken over the uncompressed bytes, as ZIP records
        // them.
        const quint32 crc = Crc32(part.second);
        // The offset of the local header must be taken before that header is appended, for the
        // central directory entry that points back at it.
        const quint32 offset = quint32(out.size());
        // One lambda writes both the local header and the central directory entry. They share
        // every field except the signature, the extra version field and the central tail of
        // comment length, disk, attributes and local offset.
        auto header = [&](QByteArray& to, bool central) {
            u32(to, central ? 0x02014b50 : 0x04034b50);
            if (central)
                u16(to, 20);
            u16(to, 20);
            u16(to, 0x0800); // names in UTF-8
            // Method 0 stores the bytes, method 8 deflates them.
            u16(to, store ? 0 : 8);
            u16(to, 0);
            u16(to, 0x21);
            u32(to, crc);
            u32(to, quint32(data.size()));
            u32(to, quint32(part.second.size()));
            u16(to, quint16(name.size()));
            u16(to, 0);
            if (central) {
                u16(to, 0);
                u16(to, 0);
                u16(to, 0);
                u32(to, 0);
                u32(to, offset);
            }
            to += name;
        };
        // Each part goes out as local header then data; its central entry collects separately and
        // is appended after all parts.
        header(out, false);
        out += data;
        header(directory, true);
    }
    const quint32 dirOffset = quint32(out.size());
    out += directory;
    // The end of central directory record holds two disk numbers of 0, the entry count for this
    // disk and in total, the directory size and offset, and an empty comment. The counts are
    // 16-bit.
    u32(out, 0x06054b50);
    u16(out, 0);
    u16(out, 0);
    u16(out, quint16(parts.size()));
    u16(out, quint16(parts.size()));
    u32(out, quint32(directory.size()));
    u32(out, dirOffset);
    u16(out, 0);
    return out;
}

// An .xlsx with one sheet "Sheet1" whose <sheetData> content is rowsXml, and a shared-string
// table of the given (XML-escaped) texts.
inline QByteArray Xlsx(const QByteArray& rowsXml, const QList<QByteArray>& sharedStrings = {})
{
    const QByteArray main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
    const QByteArray rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    // Shared texts go in as given, so callers must escape them; the shared-string part is written
    // even when the list is empty.
    QByteArray sst = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><sst xmlns=\"" + main + "\">";
    for (const QByteArray& s : sharedStrings)
        sst += "<si><t>" + s + "</t></si>";
    sst += "</sst>";
    return Zip({
        {"[Content_Types].xml",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types "
         "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
         "<Default Extension=\"rels\" "
         "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
         "<Default Extension=\"xml\" ContentType=\"application/xml\"/></Types>"},
        {"_rels/.rels",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
         "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId1\" Type=\""
             + rel
             + "/officeDocument\" "
               "Target=\"xl/workbook.xml\"/></Relationships>"},
        {"xl/workbook.xml",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><workbook xmlns=\"" + main + "\" xmlns:r=\""
             + rel
             + "\"><sheets><sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"rId1\"/></sheets>"
               "</workbook>"},
        {"xl/_rels/workbook.xml.rels",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
         "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId1\" Type=\""
             + rel
             + "/worksheet\" "
               "Target=\"worksheets/sheet1.xml\"/>"
               "<Relationship Id=\"rId2\" Type=\""
             + rel
             + "/sharedStrings\" "
               "Target=\"sharedStrings.xml\"/></Relationships>"},
        {"xl/worksheets/sheet1.xml",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet xmlns=\"" + main + "\" xmlns:r=\""
             + rel + "\"><sheetData>" + rowsXml + "</sheetData></worksheet>"},
        {"xl/sharedStrings.xml", sst},
    });
}

// An .xlsx whose first sheet holds the given texts, row by row from A1, as inline strings. An
// empty text leaves its cell out.
inline QByteArray XlsxOfTexts(const QList<QStringList>& rows)
{
    QByteArray xml;
    for (int r = 0; r < rows.size(); ++r) {
        const QByteArray row = QByteArray::number(r + 1);
        xml += "<row r=\"" + row + "\">";
        // Columns stop at Z because the reference is a single letter: row 0, column 2 gives C1.
        // Any further texts in a row are dropped.
        for (int c = 0; c < rows[r].size() && c < 26; ++c) {
            // An empty text leaves a gap in the row, not an empty cell element.
            if (rows[r][c].isEmpty())
                continue;
            const QByteArray ref = QByteArray(1, char('A' + c)) + row;
            xml += "<c r=\"" + ref + "\" t=\"inlineStr\"><is><t>"
                + rows[r][c].toHtmlEscaped().toUtf8() + "</t></is></c>";
        }
        xml += "</row>";
    }
    return Xlsx(xml);
}

// An .ods with one sheet "Sheet1" whose <table:table> content is rowsXml.
inline QByteArray Ods(const QByteArray& rowsXml)
{
    // mimetype comes first and, by Zip's rule, is stored, where OpenDocument readers look for it
    // at the start of the archive.
    return Zip({
        {"mimetype", "application/vnd.oasis.opendocument.spreadsheet"},
        {"content.xml",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-content "
         "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
         "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
         "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
         "xmlns:calcext=\"urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0\" "
         "office:version=\"1.3\"><office:body><office:spreadsheet>"
         "<table:table table:name=\"Sheet1\">"
             + rowsXml
             + "</table:table></office:spreadsheet></office:body>"
               "</office:document-content>"},
        {"META-INF/manifest.xml",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><manifest:manifest "
         "xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\" "
         "manifest:version=\"1.3\"><manifest:file-entry manifest:full-path=\"/\" "
         "manifest:media-type=\"application/vnd.oasis.opendocument.spreadsheet\"/>"
         "<manifest:file-entry manifest:full-path=\"content.xml\" "
         "manifest:media-type=\"text/xml\"/></manifest:manifest>"},
    });
}

inline bool WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // Truncate clears an older, longer file. The result is false when the file cannot be opened or
    // fewer bytes were written.
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

} // namespace smallworkbooks
