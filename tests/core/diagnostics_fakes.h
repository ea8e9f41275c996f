// Test doubles for the diagnostics: a clock that moves only when told to, GL
// queries that follow a scripted GPU, and small file-system and environment
// helpers that clean up after themselves.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "diagnostics/clock.h"
#include "diagnostics/gpu_queries.h"

namespace diagtest {

class FakeClock final : public fx::diag::Clock {
public:
    double steady = 0.0;
    platform::LocalTime local{2024, 3, 5, 7, 8, 9, 250};

    double SteadySeconds() const override { return steady; }
    platform::LocalTime Local() const override { return local; }
};

// A scripted GPU. Time-elapsed queries return what the test put in `elapsed`;
// timestamps read `gpuNanos` when recorded. While `holdResults` is set no result
// is available. Misuse that a real driver would punish is counted in `faults`.
class FakeQueries final : public fx::diag::GpuQueries {
public:
    std::uint64_t gpuNanos = 1000000000;
    bool holdResults = false;
    std::map<std::uint32_t, std::uint64_t> elapsed;  // time-elapsed results by name
    std::map<std::uint32_t, std::uint64_t> stamps;   // timestamp results by name
    std::set<std::uint32_t> live;
    std::vector<std::string> calls;
    int generated = 0;
    int faults = 0;

    int namelessGenerations = 0;  // the next this many Generate calls give no names (zeros), as out of memory

    void Generate(int count, std::uint32_t* names) override {
        calls.push_back("gen " + std::to_string(count));
        if (namelessGenerations > 0) {
            --namelessGenerations;
            for (int i = 0; i < count; ++i) names[i] = 0;
            return;
        }
        for (int i = 0; i < count; ++i) {
            names[i] = nextName_++;
            live.insert(names[i]);
        }
        generated += count;
    }
    void Delete(int count, const std::uint32_t* names) override {
        for (int i = 0; i < count; ++i)
            if (names[i] != 0 && live.erase(names[i]) == 0) ++faults;  // GL ignores name 0
        calls.push_back("delete " + std::to_string(count));
    }
    void BeginTimeElapsed(std::uint32_t name) override {
        if (open_ != 0 || live.count(name) == 0) ++faults;  // one active query at a time
        open_ = name;
        calls.push_back("begin " + std::to_string(name));
    }
    void EndTimeElapsed() override {
        if (open_ == 0) ++faults;
        open_ = 0;
        calls.push_back("end");
    }
    void RecordTimestamp(std::uint32_t name) override {
        if (live.count(name) == 0) ++faults;
        stamps[name] = gpuNanos;
        calls.push_back("stamp " + std::to_string(name));
    }
    bool ResultAvailable(std::uint32_t name) override {
        if (live.count(name) == 0) ++faults;
        return !holdResults;
    }
    // Reading a result that is not available is what makes a real driver wait.
    std::uint64_t Result(std::uint32_t name) override {
        if (live.count(name) == 0 || holdResults) ++faults;
        ++waits;
        auto e = elapsed.find(name);
        if (e != elapsed.end()) return e->second;
        auto s = stamps.find(name);
        return s != stamps.end() ? s->second : 0;
    }
    int waits = 0;

    int CountCalls(const std::string& prefix) const {
        int n = 0;
        for (const std::string& c : calls) n += c.compare(0, prefix.size(), prefix) == 0;
        return n;
    }

private:
    std::uint32_t nextName_ = 1;
    std::uint32_t open_ = 0;
};

// A fresh folder under the system's temp folder, removed with its files.
class TempDir {
public:
    TempDir() {
        char pattern[] = "/tmp/nacrel-diag-XXXXXX";
        const char* made = mkdtemp(pattern);
        EXPECT_NE(made, nullptr);
        path_ = made != nullptr ? made : "/tmp";
    }
    ~TempDir() {
        std::error_code error;
        std::filesystem::remove_all(path_, error);
        if (error) ADD_FAILURE() << "could not remove " << path_ << ": " << error.message();
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    // A sub-folder path, with the trailing separator the perf folders carry.
    std::string Folder(const std::string& name, bool create) const {
        const std::string folder = path_ + "/" + name;
        if (create) {
            EXPECT_EQ(mkdir(folder.c_str(), 0700), 0) << folder;
        }
        return folder + "/";
    }

private:
    std::string path_;
};

inline void Touch(const std::string& path) {
    std::ofstream(path).put('x');
}

inline bool Exists(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0;
}

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

inline std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// Sets (or, with a null value, removes) an environment variable for one scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        const char* old = std::getenv(name);
        had_ = old != nullptr;
        if (had_) old_ = old;
        if (value != nullptr)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() {
        if (had_)
            setenv(name_.c_str(), old_.c_str(), 1);
        else
            unsetenv(name_.c_str());
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_;
    std::string old_;
    bool had_ = false;
};

// Everything a test's stream received, read back from a temporary file.
inline std::string Drain(std::FILE* file) {
    std::fflush(file);
    std::rewind(file);
    std::string text;
    char buffer[512];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, n);
    std::fseek(file, 0, SEEK_END);  // later writes go after what was read
    return text;
}

}  // namespace diagtest
