// Where the shipped module lies, as this (Windows) test program must name it.
#pragma once

#include <string>

// The build passes the module's path as the build host sees it. Under Wine a
// Unix path is spelled through drive Z:, which Wine maps to the Unix root.
inline std::string AexPath()
{
    std::string path = VELBRIN_AEX_PATH;
    if (!path.empty() && path.front() == '/') {
        path = "Z:" + path;
    }
    for (char& c : path) {
        if (c == '/') {
            c = '\\';
        }
    }
    return path;
}
