/*
 * Reads back the cells of an .xlsx file by running the external unzip program twice: once for the
 * shared strings, then once for the first sheet. Shared-string indices are resolved to text, and
 * the result maps each cell reference to its text.
 */
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>
#include <map>

// The cells of the first sheet of an .xlsx file, read back through unzip.
inline std::map<QString, QString> readSheet(const QString& file) {
    auto unzip = [&](const QString& member) {
        QProcess p;
        p.start("unzip", {"-p", file, member});
        // A timeout of -1 waits for as long as unzip takes.
        p.waitForFinished(-1);
        return p.readAllStandardOutput();
    };
    QStringList shared;
    QXmlStreamReader s(unzip("xl/sharedStrings.xml"));
    QString current;
    bool inSi = false;
    while (!s.atEnd()) {
        s.readNext();
        // Text split across several t elements inside one si is joined into one string.
        if (s.isStartElement() && s.name() == u"si") {
            inSi = true;
            current.clear();
        } else if (s.isStartElement() && s.name() == u"t" && inSi) {
            current += s.readElementText();
        } else if (s.isEndElement() && s.name() == u"si") {
            inSi = false;
            shared << current;
        }
    }
    std::map<QString, QString> cells;
    QXmlStreamReader x(unzip("xl/worksheets/sheet1.xml"));
    QString ref, type;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement() && x.name() == u"c") {
            ref = x.attributes().value("r").toString();
            type = x.attributes().value("t").toString();
        } else if (x.isStartElement() && x.name() == u"v") {
            const QString v = x.readElementText();
            // With type "s", v is an index into the shared list, and value() gives an empty string
            // for an index out of range. Other types keep v as written. Cells with no v element
            // are left out of the map.
            cells[ref] = type == "s" ? shared.value(v.toInt()) : v;
        }
    }
    return cells;
}

// Converts a 0-based row and column to A1 form, for example (2,1) to "B3". Only single letters are
// produced, so columns run from 0 to 25.
inline QString cellRef(int row, int column) {
    return QString(QChar('A' + column)) + QString::number(row + 1);
}
