/*
 * Runs every screen test of this program through runScreenTests.
 */
#include "modals.h"

int main(int argc, char** argv) {
    return runScreenTests(argc, argv);
}
