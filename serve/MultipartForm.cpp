/*
 * Takes one named file out of a multipart form body by giving it to GMime as a MIME entity.
 * InitialiseMultipartParser has to run before FindFormFile, which builds the entity, parses it
 * while NoteWarning records serious defects in a local flag, then walks the top-level parts and
 * returns the first match, decoded. Failures come back as the message in the variant.
 */
#include "serve/MultipartForm.h"

#include <gmime/gmime.h>

#include <memory>

namespace pravik {

namespace {

struct GObjectUnref {
    void operator()(void* object) const { g_object_unref(object); }
};
// Owns one GObject reference and drops it at the end of the scope. Pointers that GMime only lends,
// such as a multipart's parts, must not be wrapped in it.
template <typename T>
using GPtr = std::unique_ptr<T, GObjectUnref>;

struct OptionsFree {
    void operator()(GMimeParserOptions* options) const { g_mime_parser_options_free(options); }
};

// Browsers never send what these warn about; anything else (8-bit headers, odd parameters) is
// left to the lenient parser.
bool IsMalformed(GMimeParserWarning warning)
{
    switch (warning) {
    case GMIME_WARN_MALFORMED_MULTIPART:
    case GMIME_WARN_TRUNCATED_MESSAGE:
    case GMIME_WARN_MALFORMED_MESSAGE:
    case GMIME_CRIT_INVALID_HEADER_NAME:
    case GMIME_CRIT_CONFLICTING_HEADER:
    case GMIME_CRIT_CONFLICTING_PARAMETER:
    case GMIME_CRIT_MULTIPART_WITHOUT_BOUNDARY:
    case GMIME_CRIT_NESTING_OVERFLOW:
    case GMIME_CRIT_PART_WITHOUT_HEADERS_OR_CONTENT: return true;
    default: return false;
    }
}

// Called by GMime during the parse. The flag is raised and never lowered, so one serious warning
// condemns the body whatever follows it.
void NoteWarning(gint64, GMimeParserWarning warning, const gchar*, gpointer malformed)
{
    if (IsMalformed(warning))
        *static_cast<bool*>(malformed) = true;
}

} // namespace

void InitialiseMultipartParser()
{
    g_mime_init();
}

std::variant<FormFile, std::string> FindFormFile(std::string_view contentType, std::string_view body,
                                                 std::string_view field)
{
    // The parser reads a MIME entity, so the body gets the request's Content-Type as its header.
    std::string entity = "Content-Type: " + std::string(contentType) + "\r\n\r\n";
    entity.append(body);

    bool malformed = false;
    std::unique_ptr<GMimeParserOptions, OptionsFree> options(g_mime_parser_options_new());
    g_mime_parser_options_set_warning_callback(options.get(), NoteWarning, &malformed);
    GPtr<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(entity.data(), entity.size()));
    GPtr<GMimeParser> parser(g_mime_parser_new_with_stream(stream.get()));
    GPtr<GMimeObject> object(g_mime_parser_construct_part(parser.get(), options.get()));
    // The flag means something only once the parse has run. A well-formed entity of a single-part
    // type, such as image/png, is refused here too.
    if (!object || !GMIME_IS_MULTIPART(object.get()) || malformed)
        return std::string("the body is not well-formed multipart/form-data");

    GMimeMultipart* multipart = GMIME_MULTIPART(object.get());
    for (int i = 0, n = g_mime_multipart_get_count(multipart); i < n; ++i) {
        GMimeObject* part = g_mime_multipart_get_part(multipart, i);
        const char* name = g_mime_object_get_content_disposition_parameter(part, "name");
        // The name is compared exactly, case included; a nested multipart under the right name is
        // passed over.
        if (!name || name != field || !GMIME_IS_PART(part))
            continue;
        FormFile file;
        if (const char* filename = g_mime_part_get_filename(GMIME_PART(part)))
            file.filename = filename;
        if (GMimeDataWrapper* content = g_mime_part_get_content(GMIME_PART(part))) {
            GPtr<GMimeStream> decoded(g_mime_stream_mem_new());
            // Writing through the wrapper undoes the part's transfer encoding, so base64 content
            // arrives as raw bytes.
            g_mime_data_wrapper_write_to_stream(content, decoded.get());
            GByteArray* bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(decoded.get()));
            // The array belongs to the stream, so its bytes are copied before the stream is
            // released.
            file.bytes.assign(reinterpret_cast<const char*>(bytes->data), bytes->len);
        }
        return file;
    }
    return "no file field \"" + std::string(field) + "\" in the form";
}

} // namespace pravik
