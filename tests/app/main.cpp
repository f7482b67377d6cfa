#include "TForm1.h"
#include "modals.h"
#include "password.h"

int main(int argc, char** argv) {
    // Cheap hashes for the many operators the tests make; each stored hash
    // carries its own cost, so what matches is unchanged.
    Password::setCost({1, 8});
    // No timer of the main window opens a window in the middle of a script;
    // the test of the timers releases them for itself.
    TForm1::holdTimedWindows(true);
    return runScreenTests(argc, argv);
}
