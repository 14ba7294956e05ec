/*
 * Turns the program's arguments into a CommandLine, or into an exit status when the run ends here.
 * The options are declared on a CLI::App whose callbacks and bound variables write straight into
 * the command; ValueRules supplies checks for their values and keeps the wording of each. The raw
 * arguments are then searched for equals forms the parser would misread, and only after that does
 * the parser run. What depends on the whole line, such as the mark mode, the loaded keys and the
 * switches implied by a folder option, is settled last.
 */
#include "cli/CommandLine.h"

#include "cli/StandardOutput.h"
#include "files/MarkKeyFiles.h"
#include "files/PathText.h"

#include <CLI/CLI.hpp>

#include <charconv>
#include <iostream>
#include <map>
#include <sstream>

namespace pravik {

namespace {

constexpr const char* kProgram = "pravik-check: ";
// ParseJobs enforces this bound, and the help and error texts are built from it, so all three
// change together.
constexpr unsigned kMostJobs = 256; // a few megabytes each, for the cascade every worker loads

// Reads the whole text as one unsigned number or gives nothing. std::from_chars skips no spaces
// and takes no sign here, so " 4", "+4" and "-1" fail, and a number too large for unsigned sets an
// error. For "4x" it reads 4 but stops at the x, which the comparison with the end of the text
// catches. "0" and "257" parse and then fall outside the range.
std::optional<unsigned> ParseJobs(const std::string& text)
{
    unsigned value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < 1
        || value > kMostJobs)
        return std::nullopt;
    return value;
}

// The values an option takes, in the words its error uses; its check says what it got.
class ValueRules {
public:
    // Stores the wording under the option's name, where RefuseEqualsForms finds it again, so both
    // ways of refusing a value describe it alike. The option must therefore exist before its check
    // is built.
    CLI::Validator Takes(CLI::Option* option, std::string accepts,
                         std::function<bool(const std::string&)> valid)
    {
        m_accepts[option->get_name()] = accepts;
        // A CLI11 check reports success by returning an empty string; other text is the error
        // message. The lambda holds its own copies of the wording and the test, so it does not
        // depend on this object.
        return CLI::Validator(
            [accepts, valid](std::string& text) {
                return valid(text) ? std::string() : "expected " + accepts + ", got '" + text + "'";
            },
            "");
    }

    // "--csv=" would take the next argument as its value, and a flag would take "--json=yes" as
    // a switch: both are refused before the parser sees them.
    std::optional<std::string> RefuseEqualsForms(const CLI::App& app, int argc, const char* const* argv) const
    {
        // Starts after argv[0], the program's name.
        for (int i = 1; i < argc; ++i) {
            const std::string_view argument = argv[i];
            // What follows a bare "--" is positional, so "--csv=" there is a file name and not an
            // option.
            if (argument == "--")
                break;
            // Only the first equals sign separates name from value: "--csv=a=b.csv" gives the name
            // "--csv" and the value "a=b.csv".
            const auto equals = argument.find('=');
            if (!argument.starts_with("--") || equals == std::string_view::npos)
                continue;
            const std::string name(argument.substr(0, equals));
            const std::string_view value = argument.substr(equals + 1);
            const CLI::Option* option = app.get_option_no_throw(name);
            // An unknown name is left to the parser, which has its own error for it.
            if (!option)
                continue;
            // An option that expects at most zero values is a flag, so "--json=yes" ends as
            // "--json: takes no value, got 'yes'".
            if (option->get_expected_max() == 0)
                return name + ": takes no value, got '" + std::string(value) + "'";
            // For "--csv=" this gives "--csv: expected a file name, got nothing". An option that
            // has no wording stored by Takes falls back to its type name.
            if (value.empty()) {
                const auto accepts = m_accepts.find(option->get_name());
                return name + ": expected "
                       + (accepts != m_accepts.end() ? accepts->second : option->get_type_name())
                       + ", got nothing";
            }
        }
        return std::nullopt;
    }

private:
    std::map<std::string, std::string> m_accepts;
};

// Keeps an empty argument, as in --csv "", from becoming an empty path that would still count as a
// given option.
bool NotEmpty(const std::string& text)
{
    return !text.empty();
}

} // namespace

std::variant<CommandLine, int> ParseCommandLine(int argc, const char* const* argv, StandardOutput& out)
{
    CommandLine command;
    BatchOptions& options = command.options;
    ValueRules rules;
    CLI::App app{"Checks portrait photos against the registration photo rules. Folders are "
                 "searched for *.jpg and *.jpeg files."};
    // A path such as /photos is a path on Windows too, not an option.
    app.allow_windows_style_options(false);
    // Replaces the library's own failure text, so that parse errors have the same prefix and
    // one-line form as the refusals written to stderr below.
    app.failure_message(
        [](const CLI::App*, const CLI::Error& error) { return kProgram + std::string(error.what()) + "\n"; });
    // Like --help, this flag ends the parse with an exception whose exit code is 0, so its text is
    // printed by the catch block further down.
    app.set_version_flag("--version", "pravik-check " PRAVIK_VERSION);

    // Paths pass through UTF-8 text, which Windows' narrow path conversion would misread.
    app.add_option_function<std::vector<std::string>>(
           "FILE",
           [&](const std::vector<std::string>& texts) {
               for (const std::string& text : texts)
                   command.arguments.push_back(PathFromText(text));
           },
           "Photo files and folders to check")
        ->required()
        ->type_name("PATH");
    app.add_flag("--json", command.json, "Print one JSON object per file (JSON Lines)");
    // The check attached below runs before this callback, so the optional dereferenced here holds
    // a value. Adding a callback of this kind without its check would break that. When the option
    // is absent, the callback does not run and options.jobs keeps its initial value.
    auto* jobs = app.add_option_function<std::string>(
        "-j,--jobs", [&](const std::string& text) { options.jobs = *ParseJobs(text); },
        "Photos checked at once, 1 to " + std::to_string(kMostJobs) + " (default: one per core)");
    jobs->type_name("N")->check(
        rules.Takes(jobs, "a whole number from 1 to " + std::to_string(kMostJobs),
                    [](const std::string& text) { return ParseJobs(text).has_value(); }));
    auto* exportDir = app.add_option_function<std::string>(
        "--export", [&](const std::string& text) { options.exportDir = PathFromText(text); },
        "Write each accepted photo here, ready to hand in (created if missing; "
        "not inside a folder to check)");
    exportDir->type_name("DIR")->check(rules.Takes(exportDir, "a folder", NotEmpty));
    app.add_flag("--force", options.replaceExisting,
                 "Let --export, --explain, --prepared and --whitened replace existing files");
    auto* explainDir = app.add_option_function<std::string>(
        "--explain", [&](const std::string& text) { options.explainDir = PathFromText(text); },
        "Write a PNG per photo that shows why it passed or failed (created if missing)");
    explainDir->type_name("DIR")->check(rules.Takes(explainDir, "a folder", NotEmpty));
    auto* csv = app.add_option_function<std::string>(
        "--csv", [&](const std::string& text) { command.csvFile = PathFromText(text); },
        "Write a table of the results, one row per photo (a device such as /dev/stdout "
        "is written to as it is)");
    csv->type_name("FILE")->check(rules.Takes(csv, "a file name", NotEmpty));
    app.add_flag("--prepare", options.prepare,
                 "Scale each photo down and encode it as a JPEG that meets the size rule before the "
                 "check (a photo that already meets it is checked as it is)");
    auto* preparedDir = app.add_option_function<std::string>(
        "--prepared", [&](const std::string& text) { options.preparedDir = PathFromText(text); },
        "Also keep the prepared JPEGs here (implies --prepare; created if "
        "missing; not inside a folder to check)");
    preparedDir->type_name("DIR")->check(rules.Takes(preparedDir, "a folder", NotEmpty));
    app.add_flag("--whiten", options.whiten,
                 "Make a backdrop that fails the background rule white before the check, where that can "
                 "be done without touching the person (otherwise the photo keeps its own verdict and the "
                 "result says why)");
    app.add_flag("--frame", options.frame,
                 "Cut a closer frame around a face too small for the face rules before the check "
                 "(before --whiten and --prepare)");
    auto* whitenedDir = app.add_option_function<std::string>(
        "--whitened", [&](const std::string& text) { options.whitenedDir = PathFromText(text); },
        "Also keep the framed or whitened photos that were checked here (implies --whiten; created if "
        "missing; not inside a folder to check)");
    whitenedDir->type_name("DIR")->check(rules.Takes(whitenedDir, "a folder", NotEmpty));
    // Doubles as the default and as the variable the parser writes to by reference, so it must
    // live until the parse is over. It becomes an enum value only afterwards.
    std::string marked = "accept";
    auto* markedOption = app.add_option(
        "--marked", marked,
        "Photos that carry the pass mark: accept them as they are (default), or check every rule");
    markedOption->type_name("accept|recheck")
        ->check(rules.Takes(markedOption, "accept or recheck",
                            [](const std::string& text) { return text == "accept" || text == "recheck"; }));
    // The callback only gathers the paths, in the order given, because the first key has the
    // special role of signing. The files are loaded after the parse, once the rest of the line is
    // known to be valid.
    std::vector<std::filesystem::path> markKeyFiles;
    auto* markKey = app.add_option_function<std::vector<std::string>>(
        "--mark-key",
        [&](const std::vector<std::string>& texts) {
            for (const std::string& text : texts)
                markKeyFiles.push_back(PathFromText(text));
        },
        "A site's secret (at least " + std::to_string(kMinMarkKeyBytes)
            + " random bytes, not readable by every user): marked photos whose keyed tag it verifies "
              "are accepted even with --marked recheck, and every export carries its tag; given twice, "
              "the first signs and both verify");
    // One file an occurrence: a photo named after it is no key.
    markKey->type_name("FILE")->allow_extra_args(false)->check(rules.Takes(markKey, "a key file", NotEmpty));
    // As with --jobs, the check has already parsed the text successfully when the callback
    // dereferences the second parse.
    auto* shard = app.add_option_function<std::string>(
        "--shard", [&](const std::string& text) { options.shard = *ParseShard(text); },
        "Check only part K of N of the files (every N-th from the K-th on, K counted from 0)");
    shard->type_name("K/N")->check(rules.Takes(
        shard, "K/N with 0 <= K < N", [](const std::string& text) { return ParseShard(text).has_value(); }));
    app.footer(
        "Each result is one line: path, verdict and message, separated by tabs; a backslash, tab, "
        "newline or carriage return in the path is written as \\\\, \\t, \\n or \\r. With --json, a "
        "path that is not UTF-8 is followed by a field of its name with _base64 appended, holding its "
        "exact bytes.\n\n"
        "Named files are checked whatever their name. When no file is named and the folders hold no "
        "photo, the run says \"no photos found\" and fails.\n\n"
        "Exit status: 0 when every photo was accepted; 1 when a photo was not accepted, an output could "
        "not be written or no photo was found; 2 on a usage error.");

    // Must stand after the last option declaration, since it looks names up in the app, and before
    // the parse, which would accept these forms with another meaning.
    if (auto refusal = rules.RefuseEqualsForms(app, argc, argv)) {
        std::cerr << kProgram << *refusal << '\n';
        return kUsageError;
    }
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        // Help and version text is collected here instead of going straight to the stream, so that
        // it passes through out and a failed write turns the status from 0 into 1.
        std::ostringstream help;
        // CLI11 has a different exit code for each kind of error; they are all folded into the one
        // documented status.
        if (app.exit(error, help, std::cerr) != 0)
            return kUsageError;
        out.Write(help.str());
        return out.Failed() ? 1 : 0;
    }
    // The check has let only the two words through, so anything but "recheck" is "accept".
    options.marked = marked == "recheck" ? MarkedPhotos::Recheck : MarkedPhotos::Accept;
    auto keys = LoadMarkKeys(markKeyFiles);
    // A string in the variant is the reason the keys could not be loaded, and it ends the run as a
    // usage error before any photo is checked.
    if (auto* error = std::get_if<std::string>(&keys)) {
        std::cerr << kProgram << *error << '\n';
        return kUsageError;
    }
    options.markKeys = std::get<0>(std::move(keys));
    // Naming a folder switches on the step that fills it: "--prepared out" alone leaves prepare
    // false until this line makes it true. Doing this after the parse makes the order of the
    // options irrelevant.
    options.prepare = options.prepare || options.preparedDir;
    options.whiten = options.whiten || options.whitenedDir;
    return command;
}

} // namespace pravik
