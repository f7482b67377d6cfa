#pragma once

#include "changes.h"

#include <QObject>
#include <QString>
#include <functional>
#include <vector>

// Records what the change hub delivers, in order: each rename as
// "rename <kind> <from>→<to>" and each change as "change <flags>", with what
// `atDelivery` reports at that moment appended after " | ".
struct ChangeRecorder {
    explicit ChangeRecorder(std::function<QString()> atDelivery = {}) : atDelivery(std::move(atDelivery)) {
        changed = QObject::connect(&ChangeHub::instance(), &ChangeHub::changed, [this](Changes what) {
            all |= what;
            add(QStringLiteral("change %1").arg(int(what)));
        });
        renamed = QObject::connect(&ChangeHub::instance(), &ChangeHub::renamed,
                                   [this](ListedName kind, const QString& from, const QString& to) {
                                       add(QStringLiteral("rename %1 %2→%3").arg(int(kind)).arg(from, to));
                                   });
    }
    ~ChangeRecorder() {
        QObject::disconnect(changed);
        QObject::disconnect(renamed);
    }
    void add(const QString& line) {
        events.push_back(atDelivery ? line + QStringLiteral(" | ") + atDelivery() : line);
    }
    void clear() {
        events.clear();
        all = {};
    }

    std::function<QString()> atDelivery;
    std::vector<QString> events;
    Changes all; // every kind delivered
    QMetaObject::Connection changed;
    QMetaObject::Connection renamed;
};
