/*
 * Declares the options and commands, parses into local variables, then runs the one command given
 * and turns what it throws into an exit status. The parser holds references to those locals, so
 * they are set up before the parse and read only once it has succeeded. Parsing and running have
 * separate handlers, because the parser also reports a request for help by throwing.
 */
#include "cli/Velbrin.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>

#include "cli/DemoCommand.h"
#include "cli/InfoCommand.h"
#include "cli/RenderCommand.h"
#include "cli/RenderOptions.h"
#include "cli/TextValues.h"

namespace velbrin::cli {
namespace {

constexpr int kUsageExit = 2;
constexpr int kFailureExit = 1;

int Fail(int status, const std::string& message)
{
    std::fprintf(stderr, "velbrin: error: %s\n", message.c_str());
    return status;
}

}  // namespace

int RunVelbrin(int argc, const char* const* argv)
{
    CLI::App app("Renders images through the RQ Velbrin effect module, as the compositing host does.", "velbrin");
    // Naming no command is a parse error, so after a successful parse one of the branches below
    // runs.
    app.require_subcommand(1);
    std::string modulePath;
    app.add_option("--module", modulePath,
                   "effect module to load (default: the native module beside this executable)")
        ->type_name("PATH");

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

    for (CLI::App* command : {render, info, demo}) {
        command->fallthrough();  // --module may also follow the command
    }

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        if (error.get_exit_code() == 0) {
            return app.exit(error);  // --help
        }
        // The parser's own exit codes differ by kind of error; a fixed status replaces them, and
        // the message keeps the one-line form.
        return Fail(kUsageExit, error.what());
    } catch (const UsageError& error) {
        // UsageError is not a CLI::ParseError, so the handler above does not catch it.
        return Fail(kUsageExit, error.what());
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
        // Must come before the std::exception handler: UsageError derives from that type and would
        // otherwise end with 1 instead of 2.
        return Fail(kUsageExit, error.what());
    } catch (const std::exception& error) {
        return Fail(kFailureExit, error.what());
    }
    return 0;
}

}  // namespace velbrin::cli
