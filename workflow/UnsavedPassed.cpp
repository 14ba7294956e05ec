/*
 * Defines the process-wide flag, false until a photo passes.
 */
#include "workflow/UnsavedPassed.h"

bool g_bUnsavedPassed = false;
