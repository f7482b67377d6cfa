#pragma once

#include <functional>

class QDialog;

// Every modal dialog of the program runs through runModal(), so that tests
// can answer dialogs from a script instead of a nested event loop.

// Runs `dialog` modally and returns its result, as QDialog::exec() does; with
// a handler installed, hands the dialog to it instead and returns what it
// returns.
int runModal(QDialog& dialog);

using ModalHandler = std::function<int(QDialog&)>;
// Installs `handler` for every later runModal() (an empty one restores
// exec()); returns the one it replaces.
ModalHandler setModalHandler(ModalHandler handler);
