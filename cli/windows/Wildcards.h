#pragma once

#include <string>
#include <vector>

namespace pravik {

// Windows' shell hands a program its wildcards as typed. Each argument whose last part holds * or ?
// becomes the names it matches, sorted; one that matches nothing, and every option, stays as it is.
std::vector<std::wstring> ExpandWildcards(const std::vector<std::wstring>& arguments);

} // namespace pravik
