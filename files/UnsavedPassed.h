#pragma once

// True while the working file holds a photo that passed in this run and has not been exported.
// Set by a pass that wrote the working file, cleared only by the export.
extern bool g_bUnsavedPassed;
