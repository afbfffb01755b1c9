/*
 * Gives command-line tests a private directory, a way to run the built program and capture its
 * output, and image files with known sample values. SetUp and TearDown bracket each test with a
 * fresh directory. RunVelbrinProgram sends the child's output streams to temporary files and reads
 * them back once it has ended. WriteStored and ReadStored convert between file units and the
 * normalised doubles exchanged with OpenImageIO, both using FileScale.
 */
#include "tests/cli/CliTestSupport.h"

#include <OpenImageIO/imageio.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace velbrin::cli::test {
namespace {

// Divides samples on writing and multiplies them on reading: a uint8 sample of 51 travels as 0.2.
// Formats other than the two integer ones are left unscaled.
double FileScale(const std::string& format)
{
    return format == "uint8" ? 255.0 : format == "uint16" ? 65535.0 : 1.0;
}

}  // namespace

void ScratchDirTest::SetUp()
{
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "-" + info->name();
    // Names of parameterised tests contain slashes, which would otherwise turn into nested
    // directories.
    std::replace(name.begin(), name.end(), '/', '_');
    dir_ = std::filesystem::temp_directory_path() / ("velbrin-cli-" + std::to_string(::getpid()) + "-" + name);
    // Clears what an earlier run with the same process id may have left behind.
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
}

void ScratchDirTest::TearDown() { std::filesystem::remove_all(dir_); }

std::vector<std::string> ScratchDirTest::Files() const
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir_)) {
        names.push_back(entry.path().filename().string());
    }
    // Directory iteration has no specified order; sorting lets tests compare against a fixed list.
    std::sort(names.begin(), names.end());
    return names;
}

std::string ReadText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteText(const std::filesystem::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

RunResult RunVelbrinProgram(const std::vector<std::string>& args)
{
    // Files rather than pipes take the output, so the child cannot block on a full pipe while the
    // parent waits for it. mkstemp replaces the X characters in place, so these arrays later hold
    // the real names.
    char outTemplate[] = "/tmp/velbrin-out-XXXXXX";
    char errTemplate[] = "/tmp/velbrin-err-XXXXXX";
    const int outFd = ::mkstemp(outTemplate);
    const int errFd = ::mkstemp(errTemplate);
    if (outFd < 0 || errFd < 0) {
        throw std::runtime_error("mkstemp failed");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, outFd, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, errFd, STDERR_FILENO);

    std::vector<std::string> all{VELBRIN_EXE};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // The pointers refer into `all`, which must stay unchanged until the spawn call is over.
    for (std::string& arg : all) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);

    // Under LeakSanitizer with suppressions (OpenImageIO leaks when libpng
    // longjmps), the report of the suppressions used would add lines to the
    // program's stderr; the tests check velbrin's own lines.
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry) {
        environment.emplace_back(*entry);
        // This is a prefix test. An existing LSAN_OPTIONS=a=1 becomes
        // LSAN_OPTIONS=a=1:print_suppressions=0; if the variable is not set, nothing is added.
        if (environment.back().rfind("LSAN_OPTIONS=", 0) == 0) {
            environment.back() += ":print_suppressions=0";
        }
    }
    std::vector<char*> envp;
    // Pointers are taken in a second pass because growth of the vector above could move the
    // strings.
    for (std::string& entry : environment) {
        envp.push_back(entry.data());
    }
    envp.push_back(nullptr);

    pid_t pid = 0;
    RunResult result;
    // posix_spawn returns an error number instead of setting errno. If it fails, status keeps its
    // initial -1, the same value a child killed by a signal gives.
    if (posix_spawn(&pid, VELBRIN_EXE, &actions, nullptr, argv.data(), envp.data()) == 0) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    ::close(outFd);
    ::close(errFd);
    result.out = ReadText(outTemplate);
    result.err = ReadText(errTemplate);
    ::unlink(outTemplate);
    ::unlink(errTemplate);
    return result;
}

void WriteStored(const std::filesystem::path& path, const StoredImage& image)
{
    const OIIO::TypeDesc type(image.format);
    OIIO::ImageSpec spec(image.width, image.height, image.channels, type);
    auto out = OIIO::ImageOutput::create(path.string());
    if (out && std::string(out->format_name()) != "openexr") {
        spec.attribute("oiio:UnassociatedAlpha", 1);  // store straight samples as given
    }
    std::vector<double> normalised;
    const double scale = FileScale(image.format);
    for (double v : image.samples) {
        normalised.push_back(v / scale);
    }
    // The order matters: a null `out` stops the chain before it is dereferenced. close is tested
    // as well, since a writer may finish the file only then.
    if (!out || !out->open(path.string(), spec) || !out->write_image(OIIO::TypeDesc::DOUBLE, normalised.data()) ||
        !out->close()) {
        throw std::runtime_error("cannot write fixture " + path.string());
    }
}

StoredImage ReadStored(const std::filesystem::path& path)
{
    OIIO::ImageSpec config;
    // Asks the reader not to multiply colour by alpha, which would change the stored values.
    config.attribute("oiio:UnassociatedAlpha", 1);
    auto in = OIIO::ImageInput::open(path.string(), &config);
    if (!in) {
        throw std::runtime_error("cannot read " + path.string());
    }
    const OIIO::ImageSpec& spec = in->spec();
    StoredImage image{spec.width, spec.height, spec.nchannels, spec.format.c_str(), {}};
    image.samples.resize(static_cast<std::size_t>(spec.width) * spec.height * spec.nchannels);
    // Doubles hold every 8-bit, 16-bit and float sample exactly.
    if (!in->read_image(0, 0, 0, spec.nchannels, OIIO::TypeDesc::DOUBLE, image.samples.data())) {
        throw std::runtime_error("cannot read " + path.string());
    }
    const double scale = FileScale(image.format);
    if (scale != 1.0) {
        for (double& v : image.samples) {
            // Scaling back may miss the integer by a tiny fraction; rounding restores it, so tests
            // can compare with EXPECT_EQ.
            v = std::round(v * scale);
        }
    }
    return image;
}

}  // namespace velbrin::cli::test
