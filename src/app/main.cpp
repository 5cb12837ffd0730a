/*
 * Runs the whole program through one TProgramStart and returns its exit code.
 */
#include "app/ProgramStart.h"

int main(int argc, char** argv)
{
    kx::app::TProgramStart start(argc, argv);
    return start.Run();
}
