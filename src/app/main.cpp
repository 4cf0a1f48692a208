// The program's entry point.
#include "startup.h"

int main(int argc, char** argv) {
    return xtal::runXtalplan(argc, argv);
}
