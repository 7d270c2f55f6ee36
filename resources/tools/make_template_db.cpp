// Builds the empty template database from its schema script.
#include <sqlite3.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s schema.sql output.sqlite\n", argv[0]);
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    // The database is built under the output name plus ".tmp". A file left by an earlier
    // interrupted run is removed first, so sqlite3_open creates a new empty database instead of
    // opening the old one.
    const std::string tmp = std::string(argv[2]) + ".tmp";
    std::remove(tmp.c_str());
    sqlite3* db = nullptr;
    if (sqlite3_open(tmp.c_str(), &db) != SQLITE_OK) {
        std::fprintf(stderr, "cannot create %s\n", tmp.c_str());
        return 1;
    }
    char* err = nullptr;
    // sqlite3_exec runs the script's statements in order and stops at the first failure. The
    // message it allocates must be released with sqlite3_free. On this path the .tmp file is left
    // behind.
    if (sqlite3_exec(db, ss.str().c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
        std::fprintf(stderr, "schema error: %s\n", err ? err : "?");
        sqlite3_free(err);
        sqlite3_close(db);
        return 1;
    }
    // VACUUM compacts the file before it is moved into place. Its result is not checked.
    sqlite3_exec(db, "VACUUM", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    // Replace atomically so an interrupted build never leaves half a template.
    if (std::rename(tmp.c_str(), argv[2]) != 0) {
        std::fprintf(stderr, "cannot move %s into place\n", tmp.c_str());
        return 1;
    }
    return 0;
}
