#include "partshopapplication.h"

#include "sql.h"

#include <QMessageBox>
#include <QPushButton>
#include <exception>
#include <functional>

namespace {
std::function<void(const QString&)>& sink() {
    static std::function<void(const QString&)> s;
    return s;
}
} // namespace

PartshopApplication::PartshopApplication(int& argc, char** argv) : QApplication(argc, argv) {}

void PartshopApplication::setExceptionSink(std::function<void(const QString&)> s) {
    sink() = std::move(s);
}

void PartshopApplication::showException(const QString& text) {
    if (sink()) {
        sink()(text);
        return;
    }
    QMessageBox box(QMessageBox::Critical, QApplication::applicationDisplayName(), text, QMessageBox::Ok);
    box.button(QMessageBox::Ok)->setText(QStringLiteral("确定"));
    box.exec();
}

bool PartshopApplication::notify(QObject* receiver, QEvent* event) {
    return runGuarded([&] { return QApplication::notify(receiver, event); });
}

bool PartshopApplication::runGuarded(const std::function<bool()>& handler) {
    try {
        return handler();
    } catch (const DbError& e) {
        showException(e.message());
    } catch (const std::exception& e) {
        showException(QString::fromUtf8(e.what()));
    } catch (...) {
        showException(QStringLiteral("程序发生了未知错误。"));
    }
    return false;
}
