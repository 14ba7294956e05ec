#pragma once

// True while the working file holds a photo that passed in this run and has not been exported.
// Set by the workflow's check when it wrote the working file, cleared only by its export.
extern bool g_bUnsavedPassed;
