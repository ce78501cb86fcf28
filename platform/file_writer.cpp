// The writer of whole files: a hidden temporary file beside the target,
// renamed over it once all of it is on the disk.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/file_faults.h"
#include "platform/files.h"

namespace platform {

namespace {

// --- Removing the temporary file when a signal ends the process -------------

/// Whether a signal's default action ends the process: every signal but
/// those ignored by default (SIGCHLD, SIGURG, SIGWINCH), SIGCONT, the stop
/// signals and SIGKILL, which no handler can catch.
bool ends_the_process(int signal) {
  switch (signal) {
  case SIGKILL:
  case SIGSTOP:
  case SIGTSTP:
  case SIGTTIN:
  case SIGTTOU:
  case SIGCHLD:
  case SIGCONT:
  case SIGURG:
  case SIGWINCH:
    return false;
  default:
    return true;
  }
}

/// Signals that the process raises itself on a fault in its own code: they
/// are never held back (a blocked one would end it without the handler).
bool raised_by_a_fault(int signal) {
  return signal == SIGSEGV || signal == SIGBUS || signal == SIGILL || signal == SIGFPE ||
         signal == SIGTRAP || signal == SIGSYS;
}

/// The temporary file being written: read by the signal handler.
char pending_path[PATH_MAX + NAME_MAX + 2];
volatile std::sig_atomic_t pending = 0;
/// The actions found, by signal number, and whether the guard replaced them.
struct sigaction previous_actions[NSIG];
bool guarding[NSIG];

/// Removes the temporary file, then lets the signal take its default action:
/// the process ends. Only async-signal-safe calls.
void remove_pending_file(int signal) {
  if (pending)
    ::unlink(pending_path);
  ::sigaction(signal, &previous_actions[signal], nullptr);
  ::raise(signal);
}

/// While it lives, every signal whose action is the default and would end
/// the process (SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGALRM, SIGUSR1, SIGPIPE,
/// SIGXFSZ, the real-time signals, ...) removes the temporary file it was
/// armed with first; a signal that the program ignores or handles itself is
/// left alone. Those sent from outside are held back from construction until
/// arm, so that no file is created unguarded.
class SignalGuard {
public:
  SignalGuard() {
    sigset_t held;
    sigemptyset(&held);
    for (int s = 1; s < NSIG; ++s)
      if (ends_the_process(s) && !raised_by_a_fault(s))
        sigaddset(&held, s);
    ::pthread_sigmask(SIG_BLOCK, &held, &mask_before_);
    struct sigaction action {};
    action.sa_handler = remove_pending_file;
    action.sa_mask = held; // one handler at a time
    for (int s = 1; s < NSIG; ++s) {
      guarding[s] = false;
      // The C library keeps a few real-time signals for itself: sigaction refuses them.
      if (!ends_the_process(s) || ::sigaction(s, nullptr, &previous_actions[s]) != 0)
        continue;
      guarding[s] = previous_actions[s].sa_handler == SIG_DFL &&
                    (previous_actions[s].sa_flags & SA_SIGINFO) == 0 &&
                    ::sigaction(s, &action, nullptr) == 0;
    }
  }
  SignalGuard(const SignalGuard&) = delete;
  SignalGuard& operator=(const SignalGuard&) = delete;

  /// Guards path (or nothing, when no file was created) and lets the signals in.
  void arm(const std::string& path) {
    if (!path.empty() && path.size() < sizeof pending_path) {
      std::memcpy(pending_path, path.c_str(), path.size() + 1);
      pending = 1;
    }
    release_signals();
  }

  ~SignalGuard() {
    pending = 0;
    for (int s = 1; s < NSIG; ++s)
      if (guarding[s])
        ::sigaction(s, &previous_actions[s], nullptr);
    release_signals();
  }

private:
  void release_signals() {
    if (released_)
      return;
    released_ = true;
    ::pthread_sigmask(SIG_SETMASK, &mask_before_, nullptr);
  }
  sigset_t mask_before_{};
  bool released_ = false;
};

// --- The target and its temporary file ---------------------------------------

struct Target {
  std::string path;
  std::string dir;                 ///< the folder of the temporary file ("." for none)
  std::string shown_dir;           ///< that folder's absolute path, for messages
  std::string name;                ///< the file name without folder
  std::size_t name_max = NAME_MAX; ///< longest name the folder takes (bytes)
  bool exists = false;
  mode_t mode = 0; ///< permission bits of the existing file
  mode_t type = 0; ///< its type bits (S_IFMT of st_mode)
};

/// A path that exists and is neither a regular file nor a folder: a device,
/// a named pipe, a socket. Renaming over it would put a file in its place.
bool special_file(mode_t type) { return type != 0 && !S_ISREG(type) && !S_ISDIR(type); }

Target describe_target(const std::string& path) {
  namespace fs = std::filesystem;
  const fs::path target(path);
  Target t;
  t.path = path;
  t.dir = target.has_parent_path() ? target.parent_path().string() : std::string(".");
  t.shown_dir = absolute_path(t.dir);
  if (t.shown_dir.size() > 1 && t.shown_dir.back() == '/')
    t.shown_dir.pop_back();
  t.name = target.filename().string();
  const long max = ::pathconf(t.dir.c_str(), _PC_NAME_MAX);
  if (max > 0)
    t.name_max = static_cast<std::size_t>(max);
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) {
    t.exists = true;
    t.mode = st.st_mode & 07777;
    t.type = st.st_mode & S_IFMT;
  }
  return t;
}

base::Failure<FileError> system_failure(const std::string& what, int error) {
  return file_failure(fault_of_errno(error), what + " (" + std::strerror(error) + ")");
}

/// Six characters for a temporary name, different on each call.
std::string six_characters() {
  static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  static unsigned long long counter = 0;
  unsigned long long x =
      static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
      (static_cast<unsigned long long>(::getpid()) << 32) ^ (++counter * 0x9E3779B97F4A7C15ull);
  std::string six;
  for (int i = 0; i < 6; ++i) {
    six += alphabet[x % (sizeof alphabet - 1)];
    x /= sizeof alphabet - 1;
  }
  return six;
}

/// Creates the temporary file of t; its descriptor, or -1 with errno set.
/// A new target is created as any new file is (the umask applies); the
/// temporary of an existing one is private until it takes the target's mode.
int create_temporary(const Target& t, std::string& temp) {
  const mode_t mode = t.exists ? 0600 : 0666;
  for (int attempt = 0; attempt < 100; ++attempt) {
    temp = (std::filesystem::path(t.dir) / temporary_name(t.name, six_characters(), t.name_max))
               .string();
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0 || errno != EEXIST)
      return fd;
  }
  return -1;
}

/// Writes all of text to fd, or says why it cannot.
base::Result<void, std::string> write_all(int fd, const std::string& text,
                                          const InjectedWriteFaults& faults) {
  const long fail_after = faults.full_after;
  std::size_t written = 0;
  while (written < text.size()) {
    std::size_t chunk = text.size() - written;
    if (fail_after >= 0) {
      if (written >= static_cast<std::size_t>(fail_after))
        return base::fail("the disk is full (No space left on device)");
      chunk = std::min(chunk, static_cast<std::size_t>(fail_after) - written);
    }
    const ssize_t n = ::write(fd, text.data() + written, chunk);
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0)
      return base::fail(std::string("cannot write (") + std::strerror(errno) + ")");
    written += static_cast<std::size_t>(n);
  }
  if (faults.fsync_fails)
    errno = EIO;
  if ((faults.fsync_fails || ::fsync(fd) != 0) && errno != EINVAL)
    return base::fail(std::string("cannot write (") + std::strerror(errno) + ")");
  return {};
}

/// Fills the open temporary file and puts it in the target's place.
FileDone fill_and_replace(int fd, const std::string& temp, const Target& t, const std::string& text,
                          const InjectedWriteFaults& faults) {
  const auto written = write_all(fd, text, faults);
  std::string why = written ? std::string() : written.error();
  if (why.empty() && t.exists && ::fchmod(fd, t.mode) != 0)
    why = std::string("cannot keep the file's permissions (") + std::strerror(errno) + ")";
  if (!why.empty()) {
    ::close(fd);
    ::unlink(temp.c_str());
    return file_failure(FileFault::other, why);
  }
  if (::close(fd) != 0) {
    const int error = errno;
    ::unlink(temp.c_str());
    return system_failure("cannot write", error);
  }
  struct stat now {};
  if (::stat(t.path.c_str(), &now) == 0 && special_file(now.st_mode & S_IFMT)) {
    ::unlink(temp.c_str()); // it became one while the file was written
    return file_failure(FileFault::not_regular, special_file_text(now.st_mode));
  }
  if (std::rename(temp.c_str(), t.path.c_str()) != 0) {
    const int error = errno;
    ::unlink(temp.c_str());
    return system_failure("cannot replace the file", error);
  }
  return {};
}

} // namespace

std::string temporary_name(const std::string& name, const std::string& six, std::size_t name_max) {
  const std::size_t room = name_max > six.size() + 2 ? name_max - six.size() - 2 : 0;
  std::size_t keep = std::min(name.size(), room);
  while (keep > 0 && keep < name.size() && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80)
    --keep; // not inside a character
  return "." + name.substr(0, keep) + "." + six;
}

FileDone write_text_file(const std::string& path, const std::string& text,
                         const InjectedWriteFaults& faults) {
  const Target t = describe_target(path);
  if (special_file(t.type))
    return file_failure(FileFault::not_regular, special_file_text(t.type));
  if (t.exists && (t.mode & S_IWUSR) == 0) {
    char mode[16];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(t.mode));
    return file_failure(FileFault::write_protected,
                        std::string("it is write-protected, mode ") + mode);
  }
  if (t.name.size() > t.name_max)
    return system_failure("cannot create a file in " + t.shown_dir, ENAMETOOLONG);
  // One write at a time in the process: the signal guard's state is global.
  static std::mutex one_at_a_time;
  const std::lock_guard lock(one_at_a_time);
  SignalGuard guard;
  std::string temp;
  const int fd = create_temporary(t, temp);
  if (fd < 0) {
    const int error = errno;
    guard.arm("");
    return system_failure("cannot create a file in " + t.shown_dir, error);
  }
  guard.arm(temp);
  return fill_and_replace(fd, temp, t, text, faults);
}

} // namespace platform
