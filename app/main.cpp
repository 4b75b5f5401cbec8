// The program: everything lives in the engine library; the process ends inside err.
#include "game/startup.h"

int main(int argc, char** argv) { return h3::main(argc, argv); }
