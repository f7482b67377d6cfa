/*
 * Reads an .xlsx file back for tests by piping members of the zip through the external unzip tool
 * and parsing their XML with QXmlStreamReader. readSheet first collects the shared string table,
 * then maps each cell reference of the first sheet to its value, looking a string up by index when
 * the cell's type is "s". readNumberFormats builds a table of format codes from a few built-in ids
 * and the workbook's own numFmt entries, plus the list of cellXfs styles, then resolves each
 * styled cell's style index to its format code. cellRef turns a zero-based row and column into an
 * A1-style reference.
 */
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>
#include <map>
#include <vector>

// The cells of the first sheet of an .xlsx file, read back through unzip.
inline std::map<QString, QString> readSheet(const QString& file) {
    // unzip -p writes the member to standard output, and waitForFinished(-1) waits with no
    // timeout; if the member or the tool is absent the output is empty, so the reader finds no
    // elements.
    auto unzip = [&](const QString& member) {
        QProcess p;
        p.start("unzip", {"-p", file, member});
        p.waitForFinished(-1);
        return p.readAllStandardOutput();
    };
    QStringList shared;
    QXmlStreamReader s(unzip("xl/sharedStrings.xml"));
    QString current;
    bool inSi = false;
    while (!s.atEnd()) {
        s.readNext();
        if (s.isStartElement() && s.name() == u"si") {
            inSi = true;
            current.clear();
        } else if (s.isStartElement() && s.name() == u"t" && inSi) {
            // One string item may hold several runs, each with its own t element, so their texts
            // are joined; inSi keeps t elements outside an si from counting.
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
            // A cell with no t attribute keeps its raw text, such as "12.345". With t="s" the text
            // is an index into shared, and an index out of range gives an empty string.
            cells[ref] = type == "s" ? shared.value(v.toInt()) : v;
        }
    }
    return cells;
}

// The number format of each styled cell of the first sheet ("0.00"); a
// cell in the general format is left out.
inline std::map<QString, QString> readNumberFormats(const QString& file) {
    auto unzip = [&](const QString& member) {
        QProcess p;
        p.start("unzip", {"-p", file, member});
        p.waitForFinished(-1);
        return p.readAllStandardOutput();
    };
    // Built-in formats by id, then the workbook's own.
    std::map<int, QString> codes{{1, "0"}, {2, "0.00"}, {3, "#,##0"}, {4, "#,##0.00"}};
    // The position in this vector is the style index that a cell's s attribute refers to.
    std::vector<int> styles; // cellXfs: style index → number format id
    QXmlStreamReader st(unzip("xl/styles.xml"));
    bool inCellXfs = false;
    while (!st.atEnd()) {
        st.readNext();
        if (st.isStartElement() && st.name() == u"numFmt")
            codes[st.attributes().value("numFmtId").toInt()] = st.attributes().value("formatCode").toString();
        else if (st.isStartElement() && st.name() == u"cellXfs")
            inCellXfs = true;
        else if (st.isEndElement() && st.name() == u"cellXfs")
            inCellXfs = false;
        else if (inCellXfs && st.isStartElement() && st.name() == u"xf")
            styles.push_back(st.attributes().value("numFmtId").toInt());
    }
    std::map<QString, QString> formats;
    QXmlStreamReader x(unzip("xl/worksheets/sheet1.xml"));
    while (!x.atEnd()) {
        x.readNext();
        if (!x.isStartElement() || x.name() != u"c" || !x.attributes().hasAttribute("s")) continue;
        const int style = x.attributes().value("s").toInt();
        // A style index outside cellXfs is treated as id 0, the general format, so the cell is
        // left out.
        const int id = style >= 0 && style < int(styles.size()) ? styles[size_t(style)] : 0;
        // An id with neither a built-in code nor a workbook code maps to an empty string.
        if (id != 0) formats[x.attributes().value("r").toString()] = codes.count(id) ? codes[id] : QString();
    }
    return formats;
}

inline QString cellRef(int row, int column) {
    // Row and column count from zero, so cellRef(1, 3) gives "D2".
    return QString(QChar('A' + column)) + QString::number(row + 1);
}
