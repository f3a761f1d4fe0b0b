// Feeds a fuzz target the given files, and those in the given folders, once each.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

// Runs the inputs one after another in this process, printing each path to standard error before
// its bytes reach the target, so after a crash the last path names the input that was running.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" [[gnu::weak]] int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace {

size_t replay(const std::filesystem::path& path) {
    if (is_directory(path)) {
        size_t count = 0;
        for (const auto& entry : std::filesystem::directory_iterator(path)) count += replay(entry);
        return count;
    }
    std::fprintf(stderr, "%s\n", path.c_str());
    std::vector<uint8_t> input(file_size(path));
    std::ifstream(path, std::ios::binary).read(reinterpret_cast<char*>(input.data()), std::ssize(input));
    LLVMFuzzerTestOneInput(input.data(), input.size());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (LLVMFuzzerInitialize) LLVMFuzzerInitialize(&argc, &argv);
    size_t count = 0;
    for (int index = 1; index < argc; ++index) count += replay(argv[index]);
    // The exit status is 1 when nothing was replayed, so an empty folder does not pass for
    // success.
    return count == 0;
}
