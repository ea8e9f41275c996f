// nacrel-fuzz-replay: plays saved fuzzer inputs (files, or every file in a
// directory) through the fuzzed host without libFuzzer, so that the seed
// corpus and every input that once found a fault run as ordinary tests, in
// any build. Exits non-zero (the host aborts) at the first broken rule.
//
//   nacrel-fuzz-replay tools/fuzz/corpus tools/fuzz/regressions
//   NACREL_FUZZ_TRACE=1 nacrel-fuzz-replay crash-1234   # every call as it is made
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/fuzz_host.h"

namespace {

std::vector<std::string> InputFiles(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return {};
    if (!S_ISDIR(st.st_mode)) return {path};
    std::vector<std::string> files;
    if (DIR* dir = opendir(path.c_str())) {
        while (const dirent* e = readdir(dir)) {
            const std::string name = e->d_name;
            if (name.empty() || name[0] == '.') continue;
            files.push_back(path + "/" + name);
        }
        closedir(dir);
    }
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace

int main(int argc, char** argv) {
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    setenv("EGL_PLATFORM", "surfaceless", 0);
    if (argc < 2) {
        std::fprintf(stderr, "usage: nacrel-fuzz-replay FILE|DIR...\n");
        return 2;
    }
    int inputs = 0;
    for (int i = 1; i < argc; ++i) {
        const std::vector<std::string> files = InputFiles(argv[i]);
        if (files.empty()) {
            std::fprintf(stderr, "nacrel-fuzz-replay: no inputs in %s\n", argv[i]);
            return 2;
        }
        for (const std::string& file : files) {
            std::ifstream in(file, std::ios::binary);
            const std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            std::fprintf(stderr, "replaying %s (%zu bytes)\n", file.c_str(), data.size());
            fuzz::RunSession(data.data(), data.size());
            ++inputs;
        }
    }
    std::printf("%d inputs replayed: %llu calls, %llu of them frames, no rule broken\n", inputs,
                static_cast<unsigned long long>(fuzz::CallsMade()), static_cast<unsigned long long>(fuzz::FramesMade()));
    return 0;
}
