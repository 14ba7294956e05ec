/*
 * Sorts uploads by media type and takes the photo out of the body. ReadUpload follows the kind
 * that UploadKindOf gives: a raw body is passed on as it is, a form is searched for its photo
 * field, and other types are refused with 415. ShownName stands apart and shortens file names for
 * display.
 */
#include "serve/PhotoUpload.h"

#include "check/PhotoRules.h"
#include "serve/FormData.h"

#include <algorithm>
#include <cctype>

namespace pravik {

namespace {

// The media type without parameters, in lower case.
std::string MediaType(std::string_view contentType)
{
    // Without a semicolon, find gives npos and the whole value is kept. " Image/JPEG ; q=1" ends
    // as "image/jpeg".
    std::string_view type = contentType.substr(0, contentType.find(';'));
    while (!type.empty() && std::isspace(static_cast<unsigned char>(type.back())))
        type.remove_suffix(1);
    while (!type.empty() && std::isspace(static_cast<unsigned char>(type.front())))
        type.remove_prefix(1);
    std::string lower(type);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    return lower;
}

constexpr std::string_view kPhotoField = "photo";

} // namespace

UploadKind UploadKindOf(std::string_view contentType)
{
    const std::string type = MediaType(contentType);
    // Any image subtype passes, since only the declared type is looked at here, not the bytes.
    if (type.empty() || type == "application/octet-stream" || type.starts_with("image/"))
        return UploadKind::Raw;
    if (type == "multipart/form-data")
        return UploadKind::Form;
    return UploadKind::Unsupported;
}

std::string ShownName(std::string_view name)
{
    constexpr std::size_t kMostBytes = 255;
    constexpr std::string_view kEllipsis = "…";
    if (name.size() <= kMostBytes)
        return std::string(name);
    // The ellipsis is 3 bytes in UTF-8, so the cut starts at 252 and the result stays within 255.
    // If a two-byte character fills bytes 251 and 252, name[252] is a continuation byte and the
    // cut moves back to 251, dropping the character whole.
    std::size_t cut = kMostBytes - kEllipsis.size();
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80)
        --cut; // not inside a UTF-8 character
    return std::string(name.substr(0, cut)) + std::string(kEllipsis);
}

std::size_t BytesToHold(UploadKind kind, std::size_t maxBody)
{
    return kind == UploadKind::Raw ? kPhotoFileSizeLimit : maxBody;
}

std::variant<UploadedPhoto, UploadRefusal> ReadUpload(std::string_view contentType, BoundedBody body)
{
    switch (UploadKindOf(contentType)) {
    case UploadKind::Raw: return UploadedPhoto{body.TakeBytes(), std::nullopt};
    case UploadKind::Form: {
        auto found = FindFormFile(contentType, body.Bytes(), kPhotoField);
        if (auto* error = std::get_if<std::string>(&found))
            return UploadRefusal{400, *error};
        FormFile& file = std::get<FormFile>(found);
        return UploadedPhoto{std::move(file.bytes), std::move(file.filename)};
    }
    case UploadKind::Unsupported: break;
    }
    return UploadRefusal{415, UnsupportedUploadError()};
}

std::string UnsupportedUploadError()
{
    return "send the photo as image/jpeg, application/octet-stream or multipart/form-data";
}

} // namespace pravik
