#include "password.h"
#include "testsupport.h"

int main(int argc, char** argv) {
    // Cheap hashes for the many operators the tests make; each stored hash
    // carries its own cost, so what matches is unchanged.
    Password::setCost({1, 8});
    return runAllTests(argc, argv);
}
