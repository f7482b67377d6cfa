#pragma once

#include <QApplication>
#include <functional>

// The application object. An exception that escapes an event handler is
// shown to the operator (its message in the exception box) and the program
// carries on; none is dropped silently.
class PartshopApplication : public QApplication {
    Q_OBJECT
public:
    PartshopApplication(int& argc, char** argv);

    // What the whole program sets before it opens a set: a save (and any
    // statement) that meets another program's write waits for it with the
    // window saying so and 停止 (LongTask::waitForOtherWrite). main() calls
    // it; a program without it fails every such save after the busy timeout.
    static void prepareProgram();
    bool notify(QObject* receiver, QEvent* event) override;

    // Runs `handler`; an exception it throws goes to the exception box and
    // counts as "not handled".
    static bool runGuarded(const std::function<bool()>& handler);

    // The exception box. Tests replace it to see what would be shown.
    static void showException(const QString& text);
    static void setExceptionSink(std::function<void(const QString&)> sink);
};
