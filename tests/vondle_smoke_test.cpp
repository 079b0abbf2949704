/*
 * Runs vondle without arguments and checks its exit status and banner.
 */
#include <gtest/gtest.h>

#include "program_runner.h"

TEST(VondleSmoke, NoArgumentPrintsUsage)
{
    ProgramRun run = runProgram(vondleProgram(), {});
    EXPECT_EQ(run.status, 1);
    // The banner is 44 characters; text after it goes unchecked.
    EXPECT_EQ(run.out.substr(0, 44), "\n\nDRAVELIN'S Version 3.0 EXE HEADER PROGRAM\n");
}
