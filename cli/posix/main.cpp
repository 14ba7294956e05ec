/*
 * Passes the command line unchanged to RunCheckCommand and returns its status.
 */
#include "cli/CheckCommand.h"

int main(int argc, char** argv)
{
    return pravik::RunCheckCommand(argc, argv);
}
