// Prints, for each file named, the wall-clock time in microseconds at which it was made or
// finished, watched from outside the program that writes it. File time stamps will not do for
// measuring: the kernel may stamp them at its 4 ms tick.
//   when_written made:PATH closed:PATH ...
// "made" is the file's creation, "closed" the first close after writing. Prints "ready" once the
// watches are set, then one line "PATH MICROSECONDS" per file, and ends when all have been seen
// (exit code 1 after 20 s without).
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace {

struct watched {
    std::string path, folder, name;
    uint32_t mask;
    int handle = -1;
    bool seen = false;
};

long long now_us() {
    timespec t{};
    clock_gettime(CLOCK_REALTIME, &t);
    return static_cast<long long>(t.tv_sec) * 1000000 + t.tv_nsec / 1000;
}

}  // namespace

int main(int argc, char** argv) {
    const int fd = inotify_init1(IN_CLOEXEC);
    if (fd < 0) return 2;
    std::vector<watched> files;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const size_t colon = arg.find(':');
        watched w;
        if (colon == std::string::npos) return 2;
        const std::string kind = arg.substr(0, colon);
        w.path = arg.substr(colon + 1);
        const size_t slash = w.path.rfind('/');
        w.folder = slash == std::string::npos ? "." : w.path.substr(0, slash);
        w.name = slash == std::string::npos ? w.path : w.path.substr(slash + 1);
        w.mask = kind == "made" ? IN_CREATE : kind == "closed" ? IN_CLOSE_WRITE : 0;
        if (w.mask == 0) return 2;
        w.handle = inotify_add_watch(fd, w.folder.c_str(), IN_CREATE | IN_CLOSE_WRITE);
        if (w.handle < 0) return 2;
        files.push_back(w);
    }
    std::printf("ready\n");
    std::fflush(stdout);
    size_t left = files.size();
    alignas(inotify_event) char buffer[8192];
    while (left > 0) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 20000) <= 0) return 1;
        const ssize_t got = read(fd, buffer, sizeof buffer);
        const long long at = now_us();
        for (ssize_t i = 0; i < got;) {
            const auto* e = reinterpret_cast<const inotify_event*>(buffer + i);
            for (watched& w : files)
                if (!w.seen && e->wd == w.handle && (e->mask & w.mask) && e->len > 0 && w.name == e->name) {
                    w.seen = true;
                    --left;
                    std::printf("%s %lld\n", w.path.c_str(), at);
                }
            i += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
        }
    }
    std::fflush(stdout);
    return 0;
}
