#include "namelists.h"

#include <QComboBox>
#include <QSignalBlocker>
#include <algorithm>

namespace NameLists {

void refill(QComboBox* box, const QStringList& entries) {
    const QString was = box->currentText();
    const QSignalBlocker quiet(box);
    box->clear();
    box->addItems(entries);
    box->setCurrentIndex(std::max(0, box->findText(was, Qt::MatchFixedString | Qt::MatchCaseSensitive)));
}

void followRenames(QComboBox* box, ListedName kind) {
    QObject::connect(&ChangeHub::instance(), &ChangeHub::renamed, box,
                     [box, kind](ListedName renamed, const QString& from, const QString& to) {
                         if (renamed != kind) return;
                         const QSignalBlocker quiet(box);
                         for (int i = 0; i < box->count(); ++i)
                             if (box->itemText(i) == from) box->setItemText(i, to);
                     });
}

void follow(QComboBox* box, ListedName kind, Changes kinds, std::function<QStringList()> entries) {
    followRenames(box, kind);
    ChangeHub::follow(box, kinds, [box, entries = std::move(entries)] { refill(box, entries()); });
}

bool rename(QStringList& names, const QString& from, const QString& to) {
    bool renamed = false;
    for (QString& n : names) {
        if (n == from) {
            n = to;
            renamed = true;
        }
    }
    return renamed;
}

} // namespace NameLists
