#pragma once

namespace pravik {

// Whether the C runtime turns text into numbers and back in several threads at once. MinGW's takes
// one lock of the whole process for each number, so that threads that convert many numbers side by
// side spend longer handing the lock over than converting.
bool ConvertsNumbersInParallel();

} // namespace pravik
