#pragma once

namespace pravik {

// pravik-check: the photo check without a window, for single photos and whole folders. The
// arguments are UTF-8 on Windows, as the system's own bytes elsewhere.
int RunCheckCommand(int argc, char** argv);

} // namespace pravik
