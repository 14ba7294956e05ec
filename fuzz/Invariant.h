#pragma once

namespace pravik::fuzz {

// Ends the run when an invariant does not hold, saying which one. An exception that escapes a run
// ends it the same way, saying what it was. In fork mode the worker's log may be all that is left
// of the input, and with -ignore_crashes libFuzzer passes on only its lines that say "ERROR:".
void Require(bool holds, const char* invariant);

} // namespace pravik::fuzz
