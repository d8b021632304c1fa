// GoogleTest entry point of the script core's test binaries (the VM, the compiler and
// the grammar), which link the script core and the ground floor alone.
#include "TestRunner.h"

int main (int argc, char** argv)
{
    return kvtest::runTests (argc, argv);
}
