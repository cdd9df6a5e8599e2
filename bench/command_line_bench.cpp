// The command line as whole processes on a view of a 1 GiB file: --render
// beside the same program started, the file opened and the process ended
// (--cut of one byte), and the program's bare start and end (--version).
// The render's own work is the difference between the first two; --render of
// the same view in files of 1 KiB and 64 GiB shows that it does not grow with
// the file (the view's bytes are read, nothing else), and BM_EncodeCanvas in
// png_bench.cpp shows how much of it the PNG encoder's fixed settings take.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

extern char** environ;

namespace {

std::string TempPath(const std::string& name) {
    return (std::filesystem::temp_directory_path() / ("vexelor-bench-cli-" + name)).string();
}

// A 1 GiB file of random bytes, written once.
const std::string& GiBFile() {
    static const std::string path = [] {
        const std::string p = TempPath("1g.bin");
        const int64_t size = int64_t{1} << 30;
        std::error_code error;
        if (static_cast<int64_t>(std::filesystem::file_size(p, error)) != size || error) {
            std::vector<char> chunk(1 << 20);
            std::mt19937 gen(7);
            for (char& b : chunk) b = static_cast<char>(gen());
            std::ofstream out(p, std::ios::binary | std::ios::trunc);
            for (int64_t done = 0; done < size; done += static_cast<int64_t>(chunk.size()))
                out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        }
        return p;
    }();
    return path;
}

// Runs the program with the arguments to its end, with no display; false
// when it did not exit with 0.
bool RunProgram(const std::vector<std::string>& args) {
    std::vector<std::string> all = {VEXELOR_CLI_PROGRAM};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<char*> env;
    for (char** e = environ; *e; ++e)
        if (std::string(*e).rfind("DISPLAY=", 0) != 0) env.push_back(*e);
    env.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return false;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The view in the middle of the file, at width 16 with the grid, zoom 2.
const std::vector<std::string> kView = {"--width", "16", "--disp", "536870912", "--zoom", "2", "--grid", "8", "8"};

void BM_CommandLineRender(benchmark::State& state) {
    const std::string out = TempPath("view.png");
    std::vector<std::string> args = {"--render", out};
    args.insert(args.end(), kView.begin(), kView.end());
    args.push_back(GiBFile());
    for (auto _ : state)
        if (!RunProgram(args)) state.SkipWithError("--render failed");
    std::filesystem::remove(out);
}
BENCHMARK(BM_CommandLineRender)->Unit(benchmark::kMillisecond)->UseRealTime();

// A file of `size` bytes of random bytes (1 KiB), or holding 1 MiB of them
// in its middle with holes around (64 GiB), written once.
const std::string& SizedFile(int64_t size) {
    static std::string paths[2];
    std::string& path = paths[size > (int64_t{1} << 20)];
    if (!path.empty()) return path;
    path = TempPath(std::to_string(size) + ".bin");
    std::vector<char> random(size_t{1} << 20);
    std::mt19937 gen(11);
    for (char& b : random) b = static_cast<char>(gen());
    std::filesystem::remove(path);
    std::ofstream out(path, std::ios::binary);
    if (size <= static_cast<int64_t>(random.size())) {
        out.write(random.data(), static_cast<std::streamsize>(size));
    } else {
        out.seekp(size / 2);
        out.write(random.data(), static_cast<std::streamsize>(random.size()));
        out.close();
        std::filesystem::resize_file(path, static_cast<uintmax_t>(size));
    }
    return path;
}

// The same render (width 16, zoom 2, grid, the view from the file's middle) in
// files of 1 KiB (Arg 10) and 64 GiB (Arg 36): as long as in 1 GiB.
void BM_CommandLineRenderBySize(benchmark::State& state) {
    const int64_t size = int64_t{1} << state.range(0);
    const std::string out = TempPath("sized.png");
    const std::vector<std::string> args = {"--render", out, "--width", "16", "--disp", std::to_string(size / 2),
                                           "--zoom", "2", "--grid", "8", "8", SizedFile(size)};
    for (auto _ : state)
        if (!RunProgram(args)) state.SkipWithError("--render failed");
    std::filesystem::remove(out);
}
BENCHMARK(BM_CommandLineRenderBySize)->Arg(10)->Arg(36)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same process with nothing to do but open the file and end: one byte cut.
void BM_CommandLineOpenAndExit(benchmark::State& state) {
    const std::string out = TempPath("byte.bin");
    std::vector<std::string> args = {"--cut", out, "--count", "1"};
    args.insert(args.end(), kView.begin(), kView.end());
    args.push_back(GiBFile());
    for (auto _ : state)
        if (!RunProgram(args)) state.SkipWithError("--cut failed");
    std::filesystem::remove(out);
}
BENCHMARK(BM_CommandLineOpenAndExit)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CommandLineStartAndExit(benchmark::State& state) {
    for (auto _ : state)
        if (!RunProgram({"--version"})) state.SkipWithError("--version failed");
}
BENCHMARK(BM_CommandLineStartAndExit)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
