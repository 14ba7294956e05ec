#pragma once

#include "serve/BoundedBody.h"

#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace pravik {

enum class UploadKind {
    Raw,  // the body is the photo: image/*, application/octet-stream, or no type at all
    Form, // multipart/form-data with a file field "photo", as an HTML form sends it
    Unsupported,
};

UploadKind UploadKindOf(std::string_view contentType);

// The name that stands for an upload without one in the messages that name the file.
inline constexpr const char* kUnnamedUpload = "上传的照片";

// A file name as the messages and the drawing show it: over 255 bytes it is cut, at a character,
// and ends with an ellipsis, so that a name of a megabyte costs no more than one of a line.
std::string ShownName(std::string_view name);

// How much of a body to hold. A raw photo is held only as far as the size rule can pass it; a
// form is held whole, up to the body cap, since the photo can stand anywhere in it.
std::size_t BytesToHold(UploadKind kind, std::size_t maxBody);

struct UploadedPhoto {
    std::string bytes;
    std::optional<std::string> name; // the form's file name
};

struct UploadRefusal {
    int status = 400;
    std::string error;
};

// The photo of a body read whole. A form is parsed here, in a worker, never on an I/O thread.
std::variant<UploadedPhoto, UploadRefusal> ReadUpload(std::string_view contentType, BoundedBody body);

std::string UnsupportedUploadError();

} // namespace pravik
