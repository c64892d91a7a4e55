// qxref: the host builds the PC services, then the program runs until it ends itself.
#include "host_main.h"

int main(int argc, char** argv) { return qx::app::hostMain(argc, argv); }
