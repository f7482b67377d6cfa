/*
 * Sends every event dispatch through runGuarded, so an exception thrown by a handler is shown
 * instead of ending the program. The message goes to a replaceable sink, or by default to an error
 * box titled with the application's display name.
 */
#include "partshopapplication.h"

#include "longtask.h"
#include "sql.h"

#include "guarded.h"
#include "messages.h"

#include <exception>
#include <functional>

namespace {
std::function<void(const QString&)>& sink() {
    // A function-local static that stays empty until setExceptionSink is called.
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
    QtMessages().error(QApplication::applicationDisplayName(), text);
}

bool PartshopApplication::notify(QObject* receiver, QEvent* event) {
    // Returning false after a caught exception reports the event as not handled.
    return runGuarded([&] { return QApplication::notify(receiver, event); });
}

bool PartshopApplication::runGuarded(const std::function<bool()>& handler) {
    try {
        return handler();
    } catch (...) {
        showException(currentExceptionText());
    }
    // Reached only after an exception has been caught and shown.
    return false;
}

void PartshopApplication::prepareProgram() {
    // Installs the listener that Transaction calls when it has to wait for another program's
    // write.
    Transaction::setWaitListener(&LongTask::waitForOtherWrite);
}
