// Every program of ours runs on jemalloc (linked in by the build), set here to back its
// memory with transparent huge pages. A run touches a few hundred MB of fresh memory
// (the models of a large file, the catalogue's page cache), and where the first touch
// of each 4 KB page traps into a hypervisor, as on many virtual desktops, those traps
// cost more than the work itself; one 2 MB page takes the place of 512 of them. It also
// frees memory taken on another thread without waiting for that thread's lock, which
// the CSV loader's mapping threads rely on.
extern "C" {
// Read by jemalloc when it starts, before main().
extern const char* malloc_conf;
const char* malloc_conf = "thp:always,metadata_thp:auto";
}
