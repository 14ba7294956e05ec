// Writes the 12-megapixel phone JPEG of the preparing tests to the file named, for the page's test.
#include "tests/check/LargePhotos.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
        return 2;
    }
    pravik::test::WriteBytes(argv[1], pravik::test::PhoneJpeg());
    return 0;
}
