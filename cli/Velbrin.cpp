/*
 * Runs the command line program: it declares the commands and their options, parses the arguments,
 * starts the chosen command and turns every reported error into one line on stderr and an exit
 * status. Parsing and running have separate try blocks, with the help, version and no-command
 * cases settled between them. The helpers before RunVelbrin word the errors for arguments CLI11
 * did not expect, with a suggestion when a known name is close.
 */
#include "cli/Velbrin.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/DemoCommand.h"
#include "cli/InfoCommand.h"
#include "cli/RenderCommand.h"
#include "cli/RenderOptions.h"
#include "cli/TextValues.h"

namespace velbrin::cli {
namespace {

constexpr int kUsageExit = 2;
constexpr int kFailureExit = 1;

// Hands `status` back so that a caller can report and leave in a single return statement.
int Fail(int status, const std::string& message)
{
    std::fprintf(stderr, "velbrin: error: %s\n", message.c_str());
    return status;
}

// Levenshtein distance, counting insertions, deletions and substitutions, with one row of the
// table kept in memory. Swapped neighbours cost two: "--sacle" to "--scale" is 2.
std::size_t EditDistance(const std::string& a, const std::string& b)
{
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) {
        row[j] = j;
    }
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            // Saved before row[j] is overwritten, since the next column needs this previous-row
            // value as its diagonal.
            const std::size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// "--name" of every option of `command` and of the top level.
std::vector<std::string> OptionNamesOf(const CLI::App& app, const CLI::App* command)
{
    std::vector<std::string> names;
    // `command` is null when no command was recognised; then the top-level options alone are
    // candidates.
    for (const CLI::App* part : {&app, command}) {
        if (!part) continue;
        for (const CLI::Option* option : part->get_options()) {
            for (const std::string& name : option->get_lnames()) {
                // CLI11 stores long names without their dashes, while the user's text has them;
                // without the prefix each distance would be 2 too large.
                names.push_back("--" + name);
            }
        }
    }
    return names;
}

// "; did you mean X?" for the nearest of `known` to `given`, if it is a near miss.
std::string Suggestion(const std::string& given, const std::vector<std::string>& known)
{
    std::string closest;
    // Starting at 3 with a strict comparison admits distances up to 2 and lets the first of
    // equally near names win.
    std::size_t best = 3;
    for (const std::string& name : known) {
        if (const std::size_t distance = EditDistance(given, name); distance < best) {
            best = distance;
            closest = name;
        }
    }
    return closest.empty() ? std::string() : "; did you mean " + closest + "?";
}

// CLI11 lists what it did not expect in no useful order; a user wants the
// first unknown option, and the one meant if it is a slip of the fingers.
std::string ExtrasMessage(const CLI::App& app, const CLI::App* command)
{
    std::vector<std::string> extras = app.remaining(true);
    const auto option = std::find_if(extras.begin(), extras.end(), [](const std::string& item) {
        // A negative number such as "-5" is a stray value, not an unknown option, and a lone "-"
        // is too short to count as one.
        return item.size() > 1 && item[0] == '-' && !ParseReal(item);
    });
    if (option == extras.end() && (command || extras.empty())) {
        return extras.empty() ? "unexpected arguments" : "unexpected argument '" + extras.front() + "'";
    }
    if (option == extras.end()) {
        // A word where the command belongs.
        std::vector<std::string> commands;
        // The accept-all filter is needed to get every declared command; without a filter CLI11
        // returns just the parsed ones.
        for (const CLI::App* sub : app.get_subcommands([](const CLI::App*) { return true; })) {
            commands.push_back(sub->get_name());
        }
        return "unknown command '" + extras.front() + "'" + Suggestion(extras.front(), commands);
    }
    // Drops an attached value, so "--sacle=50" is compared as "--sacle". Without '=' find gives
    // npos and substr keeps the whole text.
    const std::string name = option->substr(0, option->find('='));
    return "unknown option " + name + Suggestion(name, OptionNamesOf(app, command));
}

std::string Version() { return std::string("velbrin ") + VELBRIN_VERSION; }

}  // namespace

int RunVelbrin(int argc, const char* const* argv)
{
    CLI::App app("Renders images through the RQ Velbrin effect module, as the compositing host does.", "velbrin");
    // A minimum of 0 lets a call without a command through the parse, to be answered with the
    // usage text further down.
    app.require_subcommand(0, 1);
    app.set_version_flag("--version", Version(), "print the version and exit");
    std::string modulePath;
    app.add_option("--module", modulePath,
                   "effect module to load (default: the native module beside this executable)")
        ->type_name("PATH");

    // Lives until the function returns, as the option callbacks write into it during the parse and
    // RunRender reads it later.
    RenderOptions renderOptions;
    CLI::App* render = app.add_subcommand("render", "render one image file through the effect");
    AddRenderOptions(*render, renderOptions);

    CLI::App* info = app.add_subcommand("info", "show what the host learns from the module: identity, version, "
                                                "flags and parameters");

    std::string demoDirectory = ".";
    CLI::App* demo = app.add_subcommand("demo", "render the built-in test chart in several looks into "
                                                "OUTDIR/contact-sheet.png");
    demo->add_option("OUTDIR", demoDirectory, "directory for the contact sheet (created if missing)")
        ->capture_default_str();

    CLI::App* help = app.add_subcommand("help", "show this usage");
    CLI::App* version = app.add_subcommand("version", "print the version");

    for (CLI::App* command : {render, info, demo}) {
        command->fallthrough();  // --module may also follow the command
    }

    try {
        app.parse(argc, argv);
    } catch (const CLI::ExtrasError&) {
        const auto parsed = app.get_subcommands();
        return Fail(kUsageExit, ExtrasMessage(app, parsed.empty() ? nullptr : parsed.front()));
    } catch (const CLI::ParseError& error) {
        // CLI11 also reports --help and --version by throwing, with exit code 0; app.exit prints
        // their text, which must not be shown as an error.
        if (error.get_exit_code() == 0) {
            return app.exit(error);  // --help, --version
        }
        return Fail(kUsageExit, error.what());
    } catch (const UsageError& error) {
        return Fail(kUsageExit, error.what());
    }

    // The top level's usage, not that of the help command itself.
    const std::string usage = app.get_formatter()->make_help(&app, "velbrin", CLI::AppFormatMode::Normal);
    if (help->parsed()) {
        std::fputs(usage.c_str(), stdout);
        return 0;
    }
    if (version->parsed()) {
        std::printf("%s\n", Version().c_str());
        return 0;
    }
    // Reached by a bare call or one with just --module. The usage goes to stderr with status 2,
    // whereas the help command prints it to stdout with 0.
    if (app.get_subcommands().empty()) {
        // Without a command there is nothing to do but say what there is.
        std::fputs(usage.c_str(), stderr);
        return kUsageExit;
    }

    try {
        if (render->parsed()) {
            RunRender(renderOptions, modulePath);
        } else if (info->parsed()) {
            RunInfo(modulePath);
        } else if (demo->parsed()) {
            const std::filesystem::path sheet = RunDemo(demoDirectory, modulePath);
            std::printf("wrote %s\n", sheet.string().c_str());
        }
    } catch (const UsageError& error) {
        return Fail(kUsageExit, error.what());
    } catch (const std::exception& error) {
        return Fail(kFailureExit, error.what());
    }
    return 0;
}

}  // namespace velbrin::cli
