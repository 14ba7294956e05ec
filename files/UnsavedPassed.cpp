#include "UnsavedPassed.h"

bool g_bUnsavedPassed = false;
