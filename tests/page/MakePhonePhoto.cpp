// Writes a phone's photos for the page's tests to the file named: the 12-megapixel JPEG of the
// preparing tests, or with --distant, the test photograph named taken by a candidate standing back.
#include "tests/check/LargePhotos.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    using namespace pravik::test;
    if (argc == 2) {
        WriteBytes(argv[1], PhoneJpeg());
        return 0;
    }
    if (argc == 4 && std::string(argv[1]) == "--distant") {
        // Small enough for the size rule, so that the face is what fails.
        WriteBytes(argv[3], DistantPortrait(argv[2], 60));
        return 0;
    }
    std::fprintf(stderr, "usage: %s [--distant PHOTOGRAPH] FILE\n", argv[0]);
    return 2;
}
