// Where nacrel-bench finds the plug-in it measures.
#pragma once

#include <string>

namespace bench {

// The environment variable that names the plug-in when no flag does.
constexpr const char* kPluginEnv = "NACREL_BENCH_PLUGIN";

// Takes "--plugin=PATH" or "--plugin PATH" out of argv (Google Benchmark
// refuses flags it does not know, so ours must be gone before it looks), then
// falls back to $NACREL_BENCH_PLUGIN, then to Nacrel.so in the build tree the
// executable lives in. Returns false with *error on a flag missing its value.
bool TakePluginPath(int* argc, char** argv, std::string* path, std::string* error);

}  // namespace bench
