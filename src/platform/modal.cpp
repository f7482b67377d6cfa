#include "modal.h"

#include <QDialog>

namespace {
ModalHandler& handler() {
    static ModalHandler h;
    return h;
}
} // namespace

int runModal(QDialog& dialog) {
    // A copy: the handler may be replaced while it runs.
    if (const ModalHandler h = handler()) return h(dialog);
    return dialog.exec();
}

ModalHandler setModalHandler(ModalHandler h) {
    ModalHandler old = std::move(handler());
    handler() = std::move(h);
    return old;
}
