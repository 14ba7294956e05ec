#include "serve/FormData.h"

#include <boost/beast/core/string.hpp>
#include <boost/beast/http/rfc7230.hpp>

#include <cctype>
#include <vector>

namespace pravik {

namespace {

using boost::beast::iequals;

constexpr std::string_view kMalformed = "the body is not well-formed multipart/form-data";

struct Part {
    std::string_view headers;
    std::string_view content;
};

// The boundary parameter of the Content-Type, quoted or not.
std::optional<std::string> BoundaryOf(std::string_view contentType)
{
    const auto semicolon = contentType.find(';');
    if (semicolon == std::string_view::npos)
        return std::nullopt;
    for (const auto& parameter : boost::beast::http::param_list(contentType.substr(semicolon))) {
        if (!iequals(parameter.first, "boundary"))
            continue;
        std::string value(parameter.second);
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        if (value.empty() || value.size() > 200)
            return std::nullopt;
        return value;
    }
    return std::nullopt;
}

// A line break ends here: CRLF, or a bare LF as some clients send. Its length, or 0.
std::size_t LineBreakAt(std::string_view text, std::size_t at)
{
    if (text.substr(at, 2) == "\r\n")
        return 2;
    return text.substr(at, 1) == "\n" ? 1 : 0;
}

// Splits the body at its delimiters. Only a boundary at the very start or right after a line
// break is a delimiter, and exactly that line break belongs to it, not to the content before.
std::variant<std::vector<Part>, std::string> SplitParts(std::string_view body, const std::string& boundary)
{
    const std::string dashes = "--" + boundary;
    std::size_t at = body.starts_with(dashes) ? 0 : body.find("\n" + dashes);
    if (at == std::string_view::npos)
        return std::string(kMalformed);
    if (at != 0)
        ++at;
    std::vector<Part> parts;
    for (;;) {
        std::size_t next = at + dashes.size();
        if (body.substr(next, 2) == "--")
            return parts; // the close delimiter; what follows is an epilogue
        while (next < body.size() && (body[next] == ' ' || body[next] == '\t'))
            ++next; // transport padding
        const std::size_t open = LineBreakAt(body, next);
        if (open == 0)
            return std::string(kMalformed);
        const std::size_t start = next + open;
        const std::size_t close = body.find("\n" + dashes, start > 0 ? start - 1 : 0);
        if (close == std::string_view::npos)
            return std::string(kMalformed); // cut short before the close delimiter
        if (parts.size() == kMaxFormParts)
            return "the form has more than " + std::to_string(kMaxFormParts) + " parts";
        const std::size_t end = close > start && body[close - 1] == '\r' ? close - 1 : close;
        const std::string_view part = body.substr(start, std::max(end, start) - start);
        // Headers end at an empty line; a part of headers alone has no content.
        std::size_t blank = std::string_view::npos;
        for (std::size_t line = 0; line <= part.size();) {
            const std::size_t width = LineBreakAt(part, line);
            if (width != 0 || line == part.size()) {
                blank = line;
                parts.push_back({part.substr(0, line), part.substr(std::min(line + width, part.size()))});
                break;
            }
            const auto feed = part.find('\n', line);
            if (feed == std::string_view::npos)
                break;
            line = feed + 1;
        }
        if (blank == std::string_view::npos)
            return std::string(kMalformed);
        at = close + 1;
    }
}

// The value of header `name` in a part's header block, without its name and leading spaces.
std::optional<std::string_view> HeaderValue(std::string_view headers, std::string_view name)
{
    for (std::size_t line = 0; line < headers.size();) {
        std::size_t end = headers.find('\n', line);
        if (end == std::string_view::npos)
            end = headers.size();
        std::string_view text = headers.substr(line, end - line);
        if (text.ends_with('\r'))
            text.remove_suffix(1);
        const auto colon = text.find(':');
        if (colon != std::string_view::npos && iequals(text.substr(0, colon), name)) {
            text.remove_prefix(colon + 1);
            while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
                text.remove_prefix(1);
            return text;
        }
        line = end + 1;
    }
    return std::nullopt;
}

std::string_view Trimmed(std::string_view text)
{
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// Browsers write a quote, CR and LF in a name as %22, %0D and %0A, and nothing else escaped.
std::string DecodeBrowserEscapes(std::string_view value)
{
    std::string decoded;
    for (std::size_t i = 0; i < value.size(); ++i) {
        const std::string_view escape = value.substr(i, 3);
        if (iequals(escape, "%22") || iequals(escape, "%0D") || iequals(escape, "%0A")) {
            decoded += escape == "%22" ? '"' : (escape[2] == 'D' || escape[2] == 'd') ? '\r' : '\n';
            i += 2;
        } else {
            decoded += value[i];
        }
    }
    return decoded;
}

bool IsTokenCharacter(char c)
{
    return std::isalnum(static_cast<unsigned char>(c))
           || std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

// Whether what follows a closing quote ends the parameter: spaces, then the end or "; name=".
bool EndsParameter(std::string_view rest)
{
    std::size_t i = 0;
    while (i < rest.size() && (rest[i] == ' ' || rest[i] == '\t'))
        ++i;
    if (i == rest.size())
        return true;
    if (rest[i] != ';')
        return false;
    ++i;
    while (i < rest.size() && (rest[i] == ' ' || rest[i] == '\t'))
        ++i;
    const std::size_t start = i;
    while (i < rest.size() && IsTokenCharacter(rest[i]))
        ++i;
    return i > start && i < rest.size() && rest[i] == '=';
}

// A Content-Disposition parameter as the bytes between its quotes. A quote inside a name that a
// client left raw stays part of it: the value ends at the first quote that ends the parameter.
std::optional<std::string> DispositionParameter(std::string_view disposition, std::string_view name)
{
    for (std::size_t at = disposition.find(';'); at != std::string_view::npos;) {
        std::size_t i = at + 1;
        while (i < disposition.size() && (disposition[i] == ' ' || disposition[i] == '\t'))
            ++i;
        const std::size_t start = i;
        while (i < disposition.size() && IsTokenCharacter(disposition[i]))
            ++i;
        const std::string_view key = disposition.substr(start, i - start);
        if (i >= disposition.size() || disposition[i] != '=')
            return std::nullopt;
        ++i;
        std::string_view value;
        std::size_t next;
        if (i < disposition.size() && disposition[i] == '"') {
            std::size_t close = i + 1;
            while ((close = disposition.find('"', close)) != std::string_view::npos
                   && !EndsParameter(disposition.substr(close + 1)))
                ++close;
            if (close == std::string_view::npos)
                return std::nullopt;
            value = disposition.substr(i + 1, close - i - 1);
            next = disposition.find(';', close + 1);
        } else {
            next = disposition.find(';', i);
            value = Trimmed(disposition.substr(i, next == std::string_view::npos ? next : next - i));
        }
        if (iequals(key, name))
            return DecodeBrowserEscapes(value);
        at = next;
    }
    return std::nullopt;
}

} // namespace

std::variant<FormFile, std::string> FindFormFile(std::string_view contentType, std::string_view body,
                                                 std::string_view field)
{
    const auto boundary = BoundaryOf(contentType);
    if (!boundary)
        return std::string(kMalformed);
    auto split = SplitParts(body, *boundary);
    if (auto* error = std::get_if<std::string>(&split))
        return std::move(*error);
    std::optional<FormFile> found;
    for (const Part& part : std::get<std::vector<Part>>(split)) {
        const auto disposition = HeaderValue(part.headers, "Content-Disposition");
        if (!disposition || !iequals(Trimmed(disposition->substr(0, disposition->find(';'))), "form-data"))
            continue;
        if (DispositionParameter(*disposition, "name") != field)
            continue;
        if (found)
            return "the form has more than one \"" + std::string(field) + "\" field";
        found = FormFile{std::string(part.content), DispositionParameter(*disposition, "filename")};
    }
    if (!found)
        return "no file field \"" + std::string(field) + "\" in the form";
    return std::move(*found);
}

} // namespace pravik
