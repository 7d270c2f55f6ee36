// Stand-in for the updater in the update tests: writes the arguments it was started
// with, one per line, to "<its own path>.args", so a test can see how it was called.
#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    const std::string target = std::string(argv[0]) + ".args";
    const std::string partial = target + ".part";
    FILE* f = std::fopen(partial.c_str(), "wb");
    if (!f) return 2;
    for (int i = 1; i < argc; ++i) std::fprintf(f, "%s\n", argv[i]);
    std::fclose(f);
    // Renamed only when complete, so a waiting test never reads half a file.
    return std::rename(partial.c_str(), target.c_str()) == 0 ? 0 : 3;
}
