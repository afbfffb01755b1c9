// Writes the editors' files: velbrin_editor_files KDENLIVE_XML SHOTCUT_DIR PANEL_TEMPLATE.
#include <cstdio>
#include <exception>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "editors/EditorFiles.h"

namespace {

std::string ReadAll(const char* path)
{
    // Binary mode and the stream buffer iterators pass bytes through unchanged, including
    // whitespace and line endings.
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error(std::string("cannot read ") + path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

template <typename Write>
void WriteFile(const std::string& path, Write write)
{
    std::ofstream out(path, std::ios::binary);
    write(out);
    // Closing flushes the buffer, so the single test after it catches a failed open, a failed
    // write and a failed flush.
    out.close();
    if (!out) throw std::runtime_error("cannot write " + path);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s KDENLIVE_XML SHOTCUT_DIR PANEL_TEMPLATE\n", argv[0]);
        return 2;
    }
    try {
        const std::string shotcut = argv[2];
        WriteFile(argv[1], [](std::ostream& out) { velbrin::editors::WriteKdenliveEffect(out); });
        WriteFile(shotcut + "/meta.qml", [](std::ostream& out) { velbrin::editors::WriteShotcutMeta(out); });
        // The template is read before ui.qml is opened, so an unreadable template leaves an
        // existing ui.qml as it was, though the two files above are already written. The Shotcut
        // directory must exist, because opening a stream does not create it.
        const std::string panel = velbrin::editors::ShotcutPanel(ReadAll(argv[3]));
        WriteFile(shotcut + "/ui.qml", [&](std::ostream& out) { out << panel; });
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
