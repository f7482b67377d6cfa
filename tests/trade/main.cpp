/*
 * Runs every logic test of this program through runAllTests.
 */
#include "testsupport.h"

int main(int argc, char** argv) {
    return runAllTests(argc, argv);
}
