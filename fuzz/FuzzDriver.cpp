// Runs one fuzzer (its LLVMFuzzerTestOneInput) without libFuzzer, so any compiler
// builds it: every corpus file once, then mutations of them until the time is up.
// The mutations come from a generator seeded by -seed, so a run can be repeated.
//
//   fuzz_<name> [-max_total_time=S] [-seed=N] [-timeout=S] [-runs=N] [-max_len=B] PATH...
//
// PATH: corpus files or folders (read recursively). The flags are libFuzzer's,
// so the same line drives a libFuzzer build. An input that crashes, trips a
// sanitizer or runs longer than -timeout is written to crash-<name>-<hash> in
// the working directory, and the run fails.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <iostream>
#include <link.h>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) __attribute__((weak));

namespace {

using Bytes = std::vector<uint8_t>;
using Clock = std::chrono::steady_clock;

struct Options {
    double seconds = 10;
    uint64_t seed = 1;
    double timeout = 20;
    long runs = -1; // mutations; -1: until the time is up
    size_t maxLength = 1 << 16;
    std::vector<std::string> paths;
};

std::string g_name = "fuzz";
const int g_report = STDERR_FILENO; // the loaders' own lines go to /dev/null, reports stay here
const Bytes* g_current = nullptr;
std::atomic<int64_t> g_started{0}; // when the current input began, in ms; 0 between inputs

void Say(const std::string& text) {
    std::string line = g_name + ": " + text + "\n";
    ssize_t ignored = write(g_report, line.data(), line.size());
    (void)ignored;
}

uint64_t Hash(const Bytes& b) {
    uint64_t h = 1469598103934665603ull;
    for (uint8_t c : b)
        h = (h ^ c) * 1099511628211ull;
    return h;
}

// Keeps the input that failed. Called from signal handlers and the sanitizers'
// death callback: plain system calls only.
void SaveCurrent() {
    if (!g_current)
        return;
    char file[128];
    std::snprintf(file, sizeof(file), "crash-%s-%016llx", g_name.c_str(),
                  static_cast<unsigned long long>(Hash(*g_current)));
    int fd = open(file, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) {
        ssize_t ignored = write(fd, g_current->data(), g_current->size());
        (void)ignored;
        close(fd);
    }
    char cwd[512] = "";
    if (!getcwd(cwd, sizeof(cwd)))
        cwd[0] = '\0';
    Say(std::string("the failing input is in ") + cwd + "/" + file + "; run it again with: fuzz_" + g_name + " " +
        file);
    g_current = nullptr;
}

void OnSignal(int signal) {
    Say(std::string("signal ") + std::to_string(signal));
    SaveCurrent();
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count();
}

// An input running past the timeout is a hang: kept, and the run ends.
void Watch(double timeout) {
    while (true) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        int64_t started = g_started.load();
        if (started != 0 && NowMs() - started > static_cast<int64_t>(timeout * 1000)) {
            Say("an input ran longer than " + std::to_string(static_cast<int>(timeout)) + " s");
            SaveCurrent();
            _exit(1);
        }
    }
}

void Run(const Bytes& input) {
    g_current = &input;
    g_started = NowMs();
    LLVMFuzzerTestOneInput(input.data(), input.size());
    g_started = 0;
    g_current = nullptr;
}

void ReadCorpus(const std::string& path, std::vector<Bytes>& corpus) {
    namespace fs = std::filesystem;
    std::error_code error;
    std::vector<fs::path> files;
    if (fs::is_directory(path, error)) {
        for (const auto& entry : fs::recursive_directory_iterator(path, error))
            if (entry.is_regular_file())
                files.push_back(entry.path());
    } else if (fs::exists(path, error)) {
        files.push_back(path);
    } else {
        Say("no corpus at " + path);
    }
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
        std::ifstream in(file, std::ios::binary);
        corpus.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
}

// Tokens worth dropping into content files: the sizes and numbers that broke
// loaders before, and JSON's own pieces.
const char* const Tokens[] = {
    "-2147483648", "2147483647", "4294967295", "4294967296", "-1", "0", "1", "100000", "65536", "1e39",
    "-1e39", "1e308", "-0", "0.5", "NaN", "Infinity", "true", "false", "null", "\"\"", "[]", "{}", "[[[[",
    "]]]]", "{\"a\":", "\"\\u0000\"", "\"\\uD800\"", ",", ":", "\"", "<", ">", "/>", "=\"", "&amp;", "\n",
};

class Mutator {
public:
    Mutator(uint64_t seed, size_t maxLength) : m_random(seed), m_maxLength(maxLength) {}

    Bytes Mutate(const std::vector<Bytes>& corpus) {
        Bytes b = corpus[Pick(corpus.size())];
        int steps = 1 + static_cast<int>(Pick(4));
        for (int i = 0; i < steps; ++i)
            Step(b, corpus);
        size_t limit = std::max(m_maxLength, Largest(corpus));
        if (b.size() > limit)
            b.resize(limit);
        return b;
    }

private:
    size_t Pick(size_t n) { return n == 0 ? 0 : static_cast<size_t>(m_random() % n); }
    static size_t Largest(const std::vector<Bytes>& corpus) {
        size_t n = 0;
        for (const Bytes& b : corpus)
            n = std::max(n, b.size());
        return n;
    }
    // Where a number starts, near a random place, or npos.
    size_t FindNumber(const Bytes& b) {
        if (b.empty())
            return std::string::npos;
        size_t start = Pick(b.size());
        for (size_t k = 0; k < b.size(); ++k) {
            size_t i = (start + k) % b.size();
            bool digit = (b[i] >= '0' && b[i] <= '9') || b[i] == '-';
            bool first = i == 0 || !((b[i - 1] >= '0' && b[i - 1] <= '9') || b[i - 1] == '.' || b[i - 1] == '-');
            if (digit && first)
                return i;
        }
        return std::string::npos;
    }
    void Insert(Bytes& b, size_t at, const uint8_t* data, size_t n) { b.insert(b.begin() + at, data, data + n); }

    void Step(Bytes& b, const std::vector<Bytes>& corpus) {
        switch (Pick(11)) {
        case 0: // flip a bit
            if (!b.empty())
                b[Pick(b.size())] ^= static_cast<uint8_t>(1u << Pick(8));
            break;
        case 1: { // set a byte to an edge value
            static const uint8_t edges[] = {0, 1, 0x7F, 0x80, 0xFF, '0', '9', '-', '.', 'e', '"', '{', '}', '[', ']'};
            if (!b.empty())
                b[Pick(b.size())] = edges[Pick(sizeof(edges))];
            break;
        }
        case 2: { // drop a range
            if (b.empty())
                break;
            size_t at = Pick(b.size()), n = 1 + Pick(std::min<size_t>(64, b.size() - at));
            b.erase(b.begin() + at, b.begin() + at + n);
            break;
        }
        case 3: // cut the end off
            b.resize(Pick(b.size() + 1));
            break;
        case 4: { // repeat a range, up to thousands of times (lists with many entries)
            if (b.empty())
                break;
            size_t at = Pick(b.size()), n = 1 + Pick(std::min<size_t>(256, b.size() - at));
            Bytes piece(b.begin() + at, b.begin() + at + n);
            size_t times = Pick(16) == 0 ? 1 + Pick(4000) : 1 + Pick(8);
            for (size_t t = 0; t < times && b.size() < 2 * m_maxLength; ++t)
                Insert(b, at, piece.data(), piece.size());
            break;
        }
        case 5:
        case 6: { // put a token in, or in place of a number
            const char* token = Tokens[Pick(sizeof(Tokens) / sizeof(Tokens[0]))];
            size_t n = std::strlen(token);
            size_t at = FindNumber(b);
            if (at != std::string::npos && Pick(2) == 0) {
                size_t end = at + 1;
                while (end < b.size() && ((b[end] >= '0' && b[end] <= '9') || b[end] == '.' || b[end] == 'e' ||
                                          b[end] == 'E' || b[end] == '+' || b[end] == '-'))
                    ++end;
                b.erase(b.begin() + at, b.begin() + end);
            } else {
                at = Pick(b.size() + 1);
            }
            Insert(b, at, reinterpret_cast<const uint8_t*>(token), n);
            break;
        }
        case 7: { // a random number in place of a number
            size_t at = FindNumber(b);
            if (at == std::string::npos)
                break;
            size_t end = at + 1;
            while (end < b.size() && b[end] >= '0' && b[end] <= '9')
                ++end;
            static const int64_t picks[] = {0, -1, 1, 255, 256, 65535, 65536, INT32_MAX, INT32_MIN, INT64_MAX};
            std::string number = std::to_string(Pick(2) ? picks[Pick(10)] : static_cast<int64_t>(m_random()) >> Pick(63));
            b.erase(b.begin() + at, b.begin() + end);
            Insert(b, at, reinterpret_cast<const uint8_t*>(number.data()), number.size());
            break;
        }
        case 8: { // overwrite binary fields with edge values (headers of images, sounds, fonts)
            static const uint32_t words[] = {0, 1, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, 0x10000, 0x7FFF, 0xFFFF};
            if (b.size() < 4)
                break;
            uint32_t w = words[Pick(8)];
            std::memcpy(&b[Pick(b.size() - 3)], &w, 4);
            break;
        }
        case 9: { // splice with another input
            const Bytes& other = corpus[Pick(corpus.size())];
            if (other.empty())
                break;
            size_t from = Pick(other.size()), n = 1 + Pick(std::min<size_t>(512, other.size() - from));
            Insert(b, Pick(b.size() + 1), &other[from], n);
            break;
        }
        default: { // swap two bytes
            if (b.size() < 2)
                break;
            std::swap(b[Pick(b.size())], b[Pick(b.size())]);
            break;
        }
        }
    }

    std::mt19937_64 m_random;
    size_t m_maxLength;
};

// The sanitizers call back before they end the process. GCC links ASan and UBSan
// as two runtimes, each with its own list of callbacks: every loaded one is told.
using SetDeathCallback = void (*)(void (*)());
int TellRuntime(dl_phdr_info* info, size_t, void* found) {
    void* library = dlopen(info->dlpi_name[0] ? info->dlpi_name : nullptr, RTLD_LAZY | RTLD_NOLOAD);
    if (!library)
        return 0;
    auto set = reinterpret_cast<SetDeathCallback>(dlsym(library, "__sanitizer_set_death_callback"));
    auto& seen = *static_cast<std::vector<SetDeathCallback>*>(found);
    if (set && std::find(seen.begin(), seen.end(), set) == seen.end()) {
        set(SaveCurrent);
        seen.push_back(set);
    }
    dlclose(library);
    return 0;
}

// A stream buffer that keeps nothing.
class NullBuffer : public std::streambuf {
protected:
    int overflow(int c) override { return c; }
};

bool Flag(const char* arg, const char* name, std::string& value) {
    size_t n = std::strlen(name);
    if (std::strncmp(arg, name, n) != 0 || arg[n] != '=')
        return false;
    value = arg + n + 1;
    return true;
}

} // namespace

extern "C" void VarnholdFuzzSay(const char* text) { Say(text); }

int main(int argc, char** argv) {
    std::string self = std::filesystem::path(argv[0]).filename().string();
    g_name = self.rfind("fuzz_", 0) == 0 ? self.substr(5) : self;
    Options options;
    for (int i = 1; i < argc; ++i) {
        std::string v;
        if (Flag(argv[i], "-max_total_time", v))
            options.seconds = std::atof(v.c_str());
        else if (Flag(argv[i], "-seed", v))
            options.seed = std::strtoull(v.c_str(), nullptr, 10);
        else if (Flag(argv[i], "-timeout", v))
            options.timeout = std::atof(v.c_str());
        else if (Flag(argv[i], "-runs", v))
            options.runs = std::atol(v.c_str());
        else if (Flag(argv[i], "-max_len", v))
            options.maxLength = std::strtoull(v.c_str(), nullptr, 10);
        else if (argv[i][0] == '-')
            Say(std::string("ignoring ") + argv[i]);
        else
            options.paths.push_back(argv[i]);
    }
    if (LLVMFuzzerInitialize)
        LLVMFuzzerInitialize(&argc, &argv);

    std::vector<Bytes> corpus;
    for (const std::string& path : options.paths)
        ReadCorpus(path, corpus);
    if (corpus.empty())
        corpus.emplace_back();

    // The loaders print a line for every bad input: keep them off the log, which
    // holds the sanitizers' reports and this driver's lines. Instrumented, the
    // sanitizers report a crash and then call back; plain, signals are caught here.
    std::vector<SetDeathCallback> runtimes;
    dl_iterate_phdr(TellRuntime, &runtimes);
    if (runtimes.empty())
        for (int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
            std::signal(signal, OnSignal);
    std::fflush(stdout);
    int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    static NullBuffer* nothing = new NullBuffer; // outlives the streams' last flush at exit
    std::cerr.rdbuf(nothing);
    std::clog.rdbuf(nothing);
    std::thread(Watch, options.timeout).detach();
    // A loader that ends the process in the middle of an input fails it too.
    std::atexit([] {
        if (g_current) {
            Say("an input ended the process");
            SaveCurrent();
            _exit(1);
        }
    });

    auto start = Clock::now();
    for (const Bytes& input : corpus)
        Run(input);
    Mutator mutator(options.seed, options.maxLength);
    long runs = 0;
    auto deadline = start + std::chrono::duration<double>(options.seconds);
    while (options.runs < 0 ? Clock::now() < deadline : runs < options.runs) {
        Bytes input = mutator.Mutate(corpus);
        Run(input);
        ++runs;
    }
    char summary[160];
    std::snprintf(summary, sizeof(summary), "%zu corpus inputs and %ld mutations (seed %llu) in %.1f s: no failure",
                  corpus.size(), runs, static_cast<unsigned long long>(options.seed),
                  std::chrono::duration<double>(Clock::now() - start).count());
    Say(summary);
    return 0;
}
