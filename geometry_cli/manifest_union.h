#pragma once

// The driver's manifest union and its developer self-test, defined beside the program entry in
// main.cpp. A test builds that file with QX_GEOMETRY_CLI_WITHOUT_MAIN to call them in-process.
#include <string>
#include <vector>

// One path per line, each line taken whole; empty (and reported) when the file cannot be opened.
std::vector<std::string> load_manifest(const std::string& manifestPath);

// Unites the listed meshes in list order and saves the union; false when nothing could be united
// or saved.
bool combine_meshes(const std::string& manifestPath, const std::string& outputPath);

// Developer self-test: A.stl + B.stl in `folder` saved as C.stl there, between two progress lines.
void test_boolean_operation(const std::string& folder);
