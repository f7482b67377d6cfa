/*
 * Turns any exception that escapes a screen's work into an error message, so a handler reports the
 * failure instead of throwing it.
 */
#include "guarded.h"

#include "messages.h"
#include "sql.h"

#include <exception>

QString currentExceptionText() {
    try {
        // Rethrowing sorts the exception by type; DbError is matched first, so its message() is
        // shown.
        throw;
    } catch (const DbError& e) {
        return e.message();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("程序发生了未知错误。");
    }
}

bool guarded(Messages& messages, const QString& caption, const std::function<void()>& work) {
    try {
        work();
        return true;
    } catch (...) {
        messages.error(caption, currentExceptionText());
    }
    return false;
}
