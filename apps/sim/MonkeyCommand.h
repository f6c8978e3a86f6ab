#pragma once
// `commuter-sim monkey`: its options and the run.

namespace cl::sim {

// argv[1] is "monkey"; returns the exit status.
int MonkeyCommand(int argc, char** argv);

}  // namespace cl::sim
