/*
 * Defines the one flag its includers share; it starts false.
 */
#include "files/UnsavedPassed.h"

bool g_bUnsavedPassed = false;
