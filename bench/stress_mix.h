// abonix-stress --mix: every kind of program at once on one table, each
// search checked against the records that stood throughout it.
#pragma once

namespace stress {

// Runs the mix with the arguments after --mix; the exit status.
int RunMix(int argc, char** argv);

}  // namespace stress
