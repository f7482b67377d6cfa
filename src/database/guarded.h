#pragma once

#include <QString>
#include <functional>

class Messages;

// The one error path of the screens. Every handler that can throw (a button,
// a key, a menu entry, a timer) runs its work through guarded(): an
// exception the work lets out — DbError, any std::exception or anything
// else — is shown through `messages` as an error under `caption` and goes
// no further, so none leaves a slot. Use Messages::SaveFailed() for work
// that writes, Messages::SystemInfo() otherwise. Returns true when the work
// ran to its end.
//
// A WaitCursor belongs inside the work: it is gone before the message shows.
bool guarded(Messages& messages, const QString& caption, const std::function<void()>& work);

// The text shown for the exception being handled (call inside a catch).
QString currentExceptionText();
